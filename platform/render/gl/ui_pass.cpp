#include "platform/render/gl/ui_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace rd::gl {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec2 a_half;
layout(location = 3) in float a_radius;
layout(location = 4) in vec2 a_uv;
layout(location = 5) in vec4 a_color;
uniform vec2 u_framebuffer;
out vec2 v_local;
flat out vec2 v_half;
flat out float v_radius;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_local = a_local;
  v_half = a_half;
  v_radius = a_radius;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos / u_framebuffer * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kFragment = R"(#version 330 core
in vec2 v_local;
flat in vec2 v_half;
flat in float v_radius;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
  float a;
  if (v_radius < 0.0) {
    a = texture(u_atlas, v_uv).r;
  } else {
    // Signed distance to a rounded rectangle; one pixel of antialiasing at its edge.
    vec2 q = abs(v_local) - v_half + vec2(v_radius);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_radius;
    a = clamp(0.5 - d, 0.0, 1.0);
  }
  a *= v_color.a;
  if (a <= 0.002) discard;
  o_color = vec4(v_color.rgb, a);
}
)";

Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

bool UiPass::Init(Counters& c, std::string* error) {
  if (!atlas_.Init(c, error)) return false;
  program_ = NewProgram(c, kVertex, kFragment, error);
  if (!program_) return false;
  vao_ = NewVertexArray(c);
  vbo_ = NewBuffer(c);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  auto attrib = [](GLuint slot, GLint n, size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
  };
  attrib(0, 2, offsetof(Vertex, position));
  attrib(1, 2, offsetof(Vertex, local));
  attrib(2, 2, offsetof(Vertex, half));
  attrib(3, 1, offsetof(Vertex, radius));
  attrib(4, 2, offsetof(Vertex, uv));
  attrib(5, 4, offsetof(Vertex, color));
  glBindVertexArray(0);
  vertices_.reserve(6 * 1024);
  canvases_.reserve(8);
  return true;
}

void UiPass::Release() {
  atlas_.Release();
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

void UiPass::Push(Vec2 p, Vec2 centre, Vec2 half, float radius, Vec2 uv, Color color) {
  vertices_.push_back({p, p - centre, half, radius, uv, color});
}

void UiPass::Shape(Rect r, UiShape shape, float cornerRadius, Color color) {
  if (color.a <= 0 || r.width() <= 0 || r.height() <= 0) return;
  Vec2 half = r.size() * 0.5f, c = r.center();
  float limit = std::min(half.x, half.y);
  float radius = shape == UiShape::Circle    ? limit
                 : shape == UiShape::Rounded ? std::clamp(cornerRadius * scale_, 0.0f, limit)
                                             : 0.0f;
  // One pixel of margin so the antialiased edge is not clipped.
  Vec2 lo = r.min - Vec2(1), hi = r.max + Vec2(1);
  Push(lo, c, half, radius, {0, 0}, color);
  Push({hi.x, lo.y}, c, half, radius, {0, 0}, color);
  Push(hi, c, half, radius, {0, 0}, color);
  Push(lo, c, half, radius, {0, 0}, color);
  Push(hi, c, half, radius, {0, 0}, color);
  Push({lo.x, hi.y}, c, half, radius, {0, 0}, color);
  ++drawn_;
}

void UiPass::Label(Rect r, std::string_view text, int fontSize, TextAlignment alignment, Color color) {
  if (text.empty() || color.a <= 0) return;
  int px = static_cast<int>(std::lround(static_cast<float>(fontSize) * scale_));
  if (px < 1) return;
  // A line wider than its rect is drawn smaller until it fits (labels of fixed-size buttons
  // stay inside them in every language and font).
  float widest = 0;
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, static_cast<float>(atlas_.Measure(text.substr(start, end - start), px)));
    start = end + 1;
  }
  if (widest > r.width() && r.width() > 0) px = std::max(1, static_cast<int>(static_cast<float>(px) * r.width() / widest));
  const float lineHeight = static_cast<float>(atlas_.LineHeight(px));
  int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const float block = lineHeight * static_cast<float>(lines);
  const int a = static_cast<int>(alignment);
  const int column = a % 3, row = a / 3;  // 0 upper/left, 1 middle/centre, 2 lower/right
  const float top0 = row == 0 ? r.max.y : row == 1 ? r.center().y + block * 0.5f : r.min.y + block;
  // A soft drop shadow under the glyphs keeps light text readable over any background.
  const float drop = std::max(1.0f, std::round(static_cast<float>(px) * 0.05f));
  const Color shadow{0, 0, 0, color.a * 0.35f};
  for (int pass = 0; pass < 2; ++pass) {
    const Vec2 offset = pass == 0 ? Vec2(drop, -drop) : Vec2(0);
    const Color tint = pass == 0 ? shadow : color;
    float top = top0;
    for (size_t start = 0; start <= text.size();) {
      size_t end = std::min(text.find('\n', start), text.size());
      std::string_view line = text.substr(start, end - start);
      float width = static_cast<float>(atlas_.Measure(line, px));
      float x = std::round(column == 0 ? r.min.x : column == 1 ? r.center().x - width * 0.5f : r.max.x - width) + offset.x;
      float t = std::round(top) + offset.y;
      for (size_t i = 0; i < line.size();) {
        const Glyph* g = atlas_.Find(NextCodepoint(line, i), px);
        if (!g) continue;
        if (g->width > 0) {
          Vec2 lo{x, t - static_cast<float>(g->height)}, hi{x + static_cast<float>(g->width), t};
          Push(lo, {}, {}, -1, {g->uvMin.x, g->uvMax.y}, tint);
          Push({hi.x, lo.y}, {}, {}, -1, {g->uvMax.x, g->uvMax.y}, tint);
          Push(hi, {}, {}, -1, {g->uvMax.x, g->uvMin.y}, tint);
          Push(lo, {}, {}, -1, {g->uvMin.x, g->uvMax.y}, tint);
          Push(hi, {}, {}, -1, {g->uvMax.x, g->uvMin.y}, tint);
          Push({lo.x, hi.y}, {}, {}, -1, {g->uvMin.x, g->uvMin.y}, tint);
        }
        x += static_cast<float>(g->advance);
      }
      top -= lineHeight;
      start = end + 1;
    }
  }
  ++drawn_;
}

void UiPass::Visit(SceneObject& o) {
  if (!o.activeSelf()) return;
  if (auto* rt = o.GetComponent<RectTransform>()) {
    Rect sr = rt->ScreenRect(screen_);
    Rect r{sr.min * scale_, sr.max * scale_};
    // An image under a button held down darkens, the feedback of a press.
    const Button* held = o.GetComponent<Button>();
    const float shade = held && held->pressed() ? 0.82f : 1.0f;
    for (const auto& comp : o.components()) {
      Component* c = comp.get();
      if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
      if (auto* image = dynamic_cast<Image*>(c)) {
        Shape(r, image->shape, image->cornerRadius, Darker(image->color, shade));
      } else if (auto* raw = dynamic_cast<RawImage*>(c)) {
        Shape(r, raw->shape, raw->cornerRadius, raw->color);
      } else if (auto* slider = dynamic_cast<Slider*>(c)) {
        Shape(r, slider->shape, slider->cornerRadius, slider->backgroundColor);
        Rect fill = r;
        fill.max.x = r.min.x + r.width() * slider->normalizedValue();
        if (fill.width() >= 1) Shape(fill, slider->shape, slider->cornerRadius, slider->color);
      } else if (auto* button = dynamic_cast<Button*>(c)) {
        Color fillColor = !button->interactable ? Color{0.6f, 0.6f, 0.6f, button->color.a}
                          : button->pressed()   ? Darker(button->color, 0.8f)
                                                : button->color;
        Shape(r, button->shape, button->cornerRadius, fillColor);
        Label(r, button->text, button->fontSize, button->alignment, button->textColor);
      } else if (auto* stick = dynamic_cast<Joystick*>(c)) {
        if (stick->held()) {
          Vec2 centre = stick->center() * scale_;
          float radius = stick->radius * scale_;
          // A shaded base and a white knob with a dark rim read over any floor, wall or sky.
          Shape({centre - Vec2(radius), centre + Vec2(radius)}, UiShape::Circle, 0, {0, 0, 0, 0.28f});
          Vec2 knob = centre + stick->direction() * radius;
          Shape({knob - Vec2(radius * 0.43f), knob + Vec2(radius * 0.43f)}, UiShape::Circle, 0, {0, 0, 0, 0.35f});
          Shape({knob - Vec2(radius * 0.4f), knob + Vec2(radius * 0.4f)}, UiShape::Circle, 0, {1, 1, 1, 0.9f});
        }
      } else if (auto* text = dynamic_cast<Text*>(c)) {
        Label(r, text->text, text->fontSize, text->alignment, text->color);
      }
    }
  }
  for (const auto& child : o.children()) Visit(*child);
}

size_t UiPass::Draw(World& world, int fbWidth, int fbHeight, float scale, Counters& c) {
  vertices_.clear();
  canvases_.clear();
  drawn_ = 0;
  scale_ = scale;
  screen_ = Vec2(static_cast<float>(fbWidth), static_cast<float>(fbHeight)) / scale;
  world.FindObjectsOfType(canvases_);
  std::erase_if(canvases_, [](Canvas* cv) { return !cv->isRoot() || !cv->isActiveAndEnabled(); });
  // Insertion sort: stable, in place (std::stable_sort takes a temporary buffer) and quick
  // for a handful of canvases.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j) std::swap(canvases_[j - 1], canvases_[j]);
  for (Canvas* canvas : canvases_) Visit(canvas->object());
  if (vertices_.empty()) return 0;
  glUseProgram(program_);
  glUniform2f(glGetUniformLocation(program_, "u_framebuffer"), static_cast<float>(fbWidth), static_cast<float>(fbHeight));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_.texture());
  glUniform1i(glGetUniformLocation(program_, "u_atlas"), 0);
  glBindVertexArray(vao_);
  Upload(GL_ARRAY_BUFFER, vbo_, capacity_, vertices_.data(), vertices_.size() * sizeof(Vertex));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  ++c.drawCalls;
  return drawn_;
}

}  // namespace rd::gl

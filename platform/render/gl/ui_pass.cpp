/*
 * Turns the active root canvases into one list of triangles in framebuffer pixels, y up, and
 * paints it in a single blended draw. Draw sets the scale, screen size and sorted canvas list,
 * then Visit walks each object tree and appends boxes, figures and text through Push. No depth
 * test is used, so the order of appending is the order of painting. The helpers rely on the scale
 * Draw has set, and the vertex list keeps its storage between frames.
 */
#include "platform/render/gl/ui_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/icon_row.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace rd::gl {
namespace {

// Positions arrive in framebuffer pixels: at a width of 800, x = 400 maps to clip 0. The half size
// and radius are flat because a quad's six vertices carry the same values.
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
// A negative radius marks a glyph, whose coverage is the atlas's red channel, so text and shapes
// share one draw. Otherwise, for half (50, 20) and radius 10, the point (50, 0) gives q = (10,
// -10), d = 0 and a coverage of 0.5; half a pixel further in it reaches 1, half a pixel out 0.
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
  // The vertex array records the buffer bound at the time of glVertexAttribPointer, so vbo_ has to
  // be bound before this runs. Slots and component counts must match the layout locations in
  // kVertex.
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
  // Room for 1024 quads of six vertices; a busier frame grows the vector.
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

// The local position is the offset from the centre in pixels, which the shader measures its edge
// distance with. Glyphs pass a radius of -1, and the shader then reads just their uv and colour.
void UiPass::Push(Vec2 p, Vec2 centre, Vec2 half, float radius, Vec2 uv, Color color) {
  vertices_.push_back({p, p - centre, half, radius, uv, color});
}

// The rect is already in framebuffer pixels, but cornerRadius is in UI units and is scaled here.
// At scale 2, a radius of 30 on a 100 by 40 pixel rect becomes 60 and is held to 20. A circle in a
// rect that is not square comes out as a capsule. Invisible or empty shapes are not counted.
void UiPass::Shape(Rect r, UiShape shape, float cornerRadius, Color color) {
  if (color.a <= 0 || r.width() <= 0 || r.height() <= 0) return;
  if (shape == UiShape::Coin || shape == UiShape::Hand || shape == UiShape::Person) {
    Figure(r, shape, color);
    // A figure counts once, however many quads it is built from.
    ++drawn_;
    return;
  }
  float limit = std::min(r.width(), r.height()) * 0.5f;
  float radius = shape == UiShape::Circle    ? limit
                 : shape == UiShape::Rounded ? std::clamp(cornerRadius * scale_, 0.0f, limit)
                                             : 0.0f;
  Quad(r, radius, color);
  ++drawn_;
}

void UiPass::Quad(Rect r, float radius, Color color) {
  if (r.width() <= 0 || r.height() <= 0) return;
  Vec2 half = r.size() * 0.5f, c = r.center();
  // The radius must not go below zero here, as the shader would take the quad for a glyph.
  radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  // One pixel of margin so the antialiased edge is not clipped.
  Vec2 lo = r.min - Vec2(1), hi = r.max + Vec2(1);
  Push(lo, c, half, radius, {0, 0}, color);
  Push({hi.x, lo.y}, c, half, radius, {0, 0}, color);
  Push(hi, c, half, radius, {0, 0}, color);
  Push(lo, c, half, radius, {0, 0}, color);
  Push(hi, c, half, radius, {0, 0}, color);
  Push({lo.x, hi.y}, c, half, radius, {0, 0}, color);
}

void UiPass::Figure(Rect r, UiShape shape, Color color) {
  // Parts are given in fractions of the rect (u right, v up); a part with a radius of -1 is
  // a capsule (its radius is half its shorter side).
  struct Part {
    float u0, v0, u1, v1, radius;
  };
  // The growth is in pixels on every side, not a fraction, so an outline has the same width around
  // each part.
  auto place = [&](const Part& p, float grow) {
    return Rect{{r.min.x + p.u0 * r.width() - grow, r.min.y + p.v0 * r.height() - grow},
                {r.min.x + p.u1 * r.width() + grow, r.min.y + p.v1 * r.height() + grow}};
  };
  // A capsule's radius follows the grown rect, while a fractional one follows the whole figure. In
  // a 100 pixel square the index finger is 20 by 60 with radius 10; grown by 4.5 it is 29 by 69
  // with radius 14.5, and the palm stays at 16 either way.
  auto radiusOf = [&](const Part& p, const Rect& at) {
    return p.radius < 0 ? std::min(at.width(), at.height()) * 0.5f : p.radius * std::min(r.width(), r.height());
  };
  switch (shape) {
    case UiShape::Coin: {
      // A coin is round whatever its rect: the largest square inside it.
      const float side = std::min(r.width(), r.height());
      const Vec2 c = r.center();
      auto disc = [&](float inset, Color tint) {
        const float h = side * (0.5f - inset);
        Quad({c - Vec2(h), c + Vec2(h)}, h, tint);
      };
      // Painted from largest to smallest, each disc leaving a ring of the one before. For a side
      // of 100 the radii are 50, 43, 30 and 24.
      disc(0, Darker(color, 0.7f));
      disc(0.07f, color);
      disc(0.2f, Darker(color, 0.85f));
      disc(0.26f, color);
      // A glint at the upper left reads as metal.
      const float g = side * 0.09f;
      const Vec2 glint = c + Vec2(-side * 0.17f, side * 0.17f);
      Quad({glint - Vec2(g), glint + Vec2(g)}, g, {1, 1, 1, color.a * 0.55f});
      break;
    }
    case UiShape::Person: {
      const float side = std::min(r.width(), r.height());
      const Vec2 head = {r.center().x, r.min.y + r.height() * 0.72f};
      // The height limit keeps the head between 0.46 and 0.98 of the rect, clear of the body,
      // which ends at 0.44. The width limit does the same for narrow rects.
      const float h = std::min(side * 0.24f, r.height() * 0.26f);
      Quad({head - Vec2(h), head + Vec2(h)}, h, color);
      const Part body{0.14f, 0, 0.86f, 0.44f, 0.3f};
      Quad(place(body, 0), radiusOf(body, place(body, 0)), color);
      break;
    }
    case UiShape::Hand: {
      static constexpr Part kParts[] = {
          {0.30f, 0.40f, 0.50f, 1.00f, -1},     // index finger, pointing up
          {0.22f, 0.08f, 0.90f, 0.60f, 0.16f},  // palm
          {0.49f, 0.30f, 0.65f, 0.68f, -1},     // the curled fingers' knuckles
          {0.63f, 0.28f, 0.78f, 0.64f, -1},
          {0.76f, 0.26f, 0.90f, 0.58f, -1},
          {0.04f, 0.26f, 0.36f, 0.46f, -1},     // thumb
      };
      static constexpr Part kCuff{0.24f, 0.0f, 0.88f, 0.13f, 0.04f};
      const Color outline{0.1f, 0.1f, 0.14f, color.a};
      const float line = std::max(2.0f, std::min(r.width(), r.height()) * 0.045f);
      // All outlines go down before any fill, so the fills cover the outlines where parts overlap.
      // The fingertip touches the top of the rect, so its outline reaches past it by the line
      // width.
      for (const Part& p : kParts) {
        const Rect at = place(p, line);
        Quad(at, radiusOf(p, at), outline);
      }
      for (const Part& p : kParts) {
        const Rect at = place(p, 0);
        Quad(at, radiusOf(p, at), color);
      }
      // Painted last, to cover the bottom of the palm. Its blue is fixed; it takes only its alpha
      // from the caller.
      const Rect cuff = place(kCuff, line * 0.5f);
      Quad(cuff, radiusOf(kCuff, cuff), {0.16f, 0.42f, 0.85f, color.a});
      break;
    }
    default:
      break;
  }
}

// Lines break only at newlines and are never wrapped. The font size is in UI units and is rounded
// to whole pixels after scaling.
void UiPass::Label(Rect r, std::string_view text, int fontSize, TextAlignment alignment, Color color) {
  if (text.empty() || color.a <= 0) return;
  int px = static_cast<int>(std::lround(static_cast<float>(fontSize) * scale_));
  if (px < 1) return;
  // A line wider than its rect is drawn smaller until it fits (labels of fixed-size buttons
  // stay inside them in every language and font).
  float widest = 0;
  // Running until start passes the size gives a trailing newline its own empty line, which agrees
  // with the line count below.
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, static_cast<float>(atlas_.Measure(text.substr(start, end - start), px)));
    start = end + 1;
  }
  // A 40 pixel font whose widest line is 300 in a rect of 200 drops to 26, rounded down. Height is
  // not fitted.
  if (widest > r.width() && r.width() > 0) px = std::max(1, static_cast<int>(static_cast<float>(px) * r.width() / widest));
  const float lineHeight = static_cast<float>(atlas_.LineHeight(px));
  int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const float block = lineHeight * static_cast<float>(lines);
  const int a = static_cast<int>(alignment);
  // The alignment value counts row by row from the upper left, so 5 is column 2, row 1: middle
  // right. Reordering the enum would break this.
  const int column = a % 3, row = a / 3;  // 0 upper/left, 1 middle/centre, 2 lower/right
  // The top edge of the first line, with y up. Two lines of 20 centred on 100 start at 120 and
  // 100.
  const float top0 = row == 0 ? r.max.y : row == 1 ? r.center().y + block * 0.5f : r.min.y + block;
  // A soft drop shadow under the glyphs keeps light text readable over any background.
  const float drop = std::max(1.0f, std::round(static_cast<float>(px) * 0.05f));
  const Color shadow{0, 0, 0, color.a * 0.35f};
  // The whole text is laid out twice, shadow first, so that no glyph's shadow falls on its
  // neighbour.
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
      // NextCodepoint moves i past the character it reads, so the loop has no step of its own. A
      // character without a glyph takes no width.
      for (size_t i = 0; i < line.size();) {
        const Glyph* g = atlas_.Find(NextCodepoint(line, i), px);
        if (!g) continue;
        if (g->width > 0) {
          Vec2 lo{x, t - static_cast<float>(g->height)}, hi{x + static_cast<float>(g->width), t};
          // The lower edge takes the larger v, since glyph rows in the atlas run from the top
          // down.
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

// An inactive object hides its whole subtree, while a disabled component hides only itself.
// Components paint in their stored order and children after them, so children lie on top. An
// object without a RectTransform paints nothing but still passes the visit on.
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
        // The fill grows from the left: a 200 pixel slider at 0.25 gets 50 pixels. Below one pixel
        // it is left out, so an empty slider shows no sliver.
        Rect fill = r;
        fill.max.x = r.min.x + r.width() * slider->normalizedValue();
        if (fill.width() >= 1) Shape(fill, slider->shape, slider->cornerRadius, slider->color);
      } else if (auto* button = dynamic_cast<Button*>(c)) {
        // Being disabled wins over being pressed, and the button's alpha is kept in every case.
        Color fillColor = !button->interactable ? Color{0.6f, 0.6f, 0.6f, button->color.a}
                          : button->pressed()   ? Darker(button->color, 0.8f)
                                                : button->color;
        Shape(r, button->shape, button->cornerRadius, fillColor);
        Label(r, button->text, button->fontSize, button->alignment, button->textColor);
      } else if (auto* stick = dynamic_cast<Joystick*>(c)) {
        // The stick is painted only while held, around its own centre and not in the object's
        // rect.
        if (stick->held()) {
          Vec2 centre = stick->center() * scale_;
          float radius = stick->radius * scale_;
          // A shaded base and a white knob with a dark rim read over any floor, wall or sky.
          Shape({centre - Vec2(radius), centre + Vec2(radius)}, UiShape::Circle, 0, {0, 0, 0, 0.28f});
          // A direction of length 1 puts the knob's centre on the rim of the base. With a radius
          // of 100 the knob is 40 and the dark disc under it 43, leaving a 3 pixel rim.
          Vec2 knob = centre + stick->direction() * radius;
          Shape({knob - Vec2(radius * 0.43f), knob + Vec2(radius * 0.43f)}, UiShape::Circle, 0, {0, 0, 0, 0.35f});
          Shape({knob - Vec2(radius * 0.4f), knob + Vec2(radius * 0.4f)}, UiShape::Circle, 0, {1, 1, 1, 0.9f});
        }
      } else if (auto* row = dynamic_cast<IconRow*>(c)) {
        Icons(r, *row);
      } else if (auto* text = dynamic_cast<Text*>(c)) {
        Label(r, text->text, text->fontSize, text->alignment, text->color);
      }
    }
  }
  for (const auto& child : o.children()) Visit(*child);
}

// Icons run from the left edge, centred vertically, and the first row.lit of them take the lit
// colour. Fitting works in UI units, hence the division. With size 20, spacing 5 and scale 2,
// icons are 40 pixels wide and start 50 apart.
void UiPass::Icons(Rect r, const IconRow& row) {
  const float size = row.iconSize * scale_, step = (row.iconSize + row.spacing) * scale_;
  const int32_t shown = row.Fitting(r.width() / scale_);
  const float y = r.center().y - size * 0.5f;
  for (int32_t i = 0; i < shown; ++i) {
    const float x = r.min.x + static_cast<float>(i) * step;
    Shape({{x, y}, {x + size, y + size}}, row.shape, kDefaultCornerRadius, i < row.lit ? row.color : row.restColor);
  }
}

// Scale is framebuffer pixels per UI unit and must not be zero: 1920 by 1080 at 1.5 is a screen of
// 1280 by 720. The result counts shapes and labels, not quads or draw calls.
size_t UiPass::Draw(World& world, int fbWidth, int fbHeight, float scale, Counters& c) {
  vertices_.clear();
  canvases_.clear();
  drawn_ = 0;
  scale_ = scale;
  screen_ = Vec2(static_cast<float>(fbWidth), static_cast<float>(fbHeight)) / scale;
  world.FindObjectsOfType(canvases_);
  // Visit descends through every child, so a canvas nested under a root is painted with that root;
  // keeping it here would paint it twice.
  std::erase_if(canvases_, [](Canvas* cv) { return !cv->isRoot() || !cv->isActiveAndEnabled(); });
  // Insertion sort: stable, in place (std::stable_sort takes a temporary buffer) and quick
  // for a handful of canvases.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j) std::swap(canvases_[j - 1], canvases_[j]);
  for (Canvas* canvas : canvases_) Visit(canvas->object());
  // With nothing to paint, the GL state stays untouched.
  if (vertices_.empty()) return 0;
  glUseProgram(program_);
  glUniform2f(glGetUniformLocation(program_, "u_framebuffer"), static_cast<float>(fbWidth), static_cast<float>(fbHeight));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_.texture());
  glUniform1i(glGetUniformLocation(program_, "u_atlas"), 0);
  glBindVertexArray(vao_);
  Upload(GL_ARRAY_BUFFER, vbo_, capacity_, vertices_.data(), vertices_.size() * sizeof(Vertex));
  // The vertex order alone decides what covers what. These states are not restored afterwards.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha gets its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  ++c.drawCalls;
  return drawn_;
}

}  // namespace rd::gl

/*
 * Turns the world's active line renderers and live particles into camera-facing triangles and
 * draws them with a single call. Init builds the program and the vertex layout and has to succeed
 * before Draw is used. Draw refills the vertex list through Quad, uploads it and issues the call.
 * Ribbons and sprites share one shader, told apart only by their uv values.
 */
#include "platform/render/gl/effects_pass.h"

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_effect.h"

namespace rd::gl {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";
// Fades by distance from the sprite's centre: at r = 0.9 smoothstep gives 0.5, so half the alpha
// is left, and the quad's corners (r about 1.41) are discarded. A ribbon's uv is (0, 0)
// throughout, so r stays 0 and its full alpha survives.
const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
  float r = length(v_uv);
  float a = v_color.a * (1.0 - smoothstep(0.8, 1.0, r));
  if (a <= 0.003) discard;
  o_color = vec4(v_color.rgb, a);
}
)";

}  // namespace

bool EffectsPass::Init(Counters& c, std::string* error) {
  program_ = NewProgram(c, kVertex, kFragment, error);
  if (!program_) return false;
  vao_ = NewVertexArray(c);
  vbo_ = NewBuffer(c);
  glBindVertexArray(vao_);
  // The attribute pointers below record the buffer bound at the time of the call, so this bind
  // must come before them.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  vertices_.reserve(6 * 2048);
  lines_.reserve(64);
  effects_.reserve(64);
  return true;
}

void EffectsPass::Release() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

// Appends two triangles, a b c and a c d, so each quad costs six unindexed vertices.
void EffectsPass::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, bool sprite) {
  // a b c d counter-clockwise; sprites map them to the corners of -1..1.
  Vec2 ua = sprite ? Vec2(-1, -1) : Vec2(0), ub = sprite ? Vec2(1, -1) : Vec2(0);
  Vec2 uc = sprite ? Vec2(1, 1) : Vec2(0), ud = sprite ? Vec2(-1, 1) : Vec2(0);
  vertices_.push_back({a, ua, color});
  vertices_.push_back({b, ub, color});
  vertices_.push_back({c, uc, color});
  vertices_.push_back({a, ua, color});
  vertices_.push_back({c, uc, color});
  vertices_.push_back({d, ud, color});
}

size_t EffectsPass::Draw(World& world, const View& view, Counters& c) {
  vertices_.clear();
  lines_.clear();
  effects_.clear();
  world.FindObjectsOfType(lines_);
  world.FindObjectsOfType(effects_);
  size_t drawn = 0;
  for (LineRenderer* line : lines_) {
    if (!line->isActiveAndEnabled() || line->positionCount() < 2 || line->color.a <= 0) continue;
    // A line counts once however many segments it has, while particles are counted one by one
    // below.
    ++drawn;
    const float half = line->width * 0.5f;
    for (int i = 0; i + 1 < line->positionCount(); ++i) {
      Vec3 p0 = line->WorldPosition(i), p1 = line->WorldPosition(i + 1);
      Vec3 along = p1 - p0;
      // A segment without length has no direction to build a ribbon from.
      if (glm::length(along) < 1e-6f) continue;
      Vec3 toEye = view.eye - (p0 + p1) * 0.5f;
      Vec3 side = glm::cross(along, toEye);
      // Seen end-on, the segment is parallel to the eye direction and the cross product vanishes;
      // normalizing it would give NaNs, so the camera's right stands in.
      if (glm::length(side) < 1e-6f) side = view.right;
      side = glm::normalize(side) * half;
      Quad(p0 - side, p1 - side, p1 + side, p0 + side, line->color, false);
    }
  }
  for (ParticleEffect* fx : effects_) {
    if (!fx->isActiveAndEnabled()) continue;
    for (int i = 0; i < fx->aliveCount(); ++i) {
      const Particle& p = fx->particle(i);
      float s = fx->SizeAt(p);
      // The size is a half extent: a particle of size 0.5 gets a quad 1 unit wide.
      Vec3 r = view.right * s, u = view.up * s;
      Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, fx->ColorAt(p), true);
      ++drawn;
    }
  }
  if (vertices_.empty()) return drawn;
  glUseProgram(program_);
  glUniformMatrix4fv(glGetUniformLocation(program_, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
  glBindVertexArray(vao_);
  Upload(GL_ARRAY_BUFFER, vbo_, capacity_, vertices_.data(), vertices_.size() * sizeof(Vertex));
  glEnable(GL_DEPTH_TEST);
  // Effects are hidden by nearer meshes but write no depth, so overlapping ones blend instead of
  // cutting each other out. They are not sorted; they blend in list order, lines before particles.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  ++c.drawCalls;
  // The mask also governs depth clears, so leaving it off would keep a later glClear from
  // resetting the depth buffer.
  glDepthMask(GL_TRUE);
  return drawn;
}

}  // namespace rd::gl

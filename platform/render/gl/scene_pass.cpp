#include "platform/render/gl/scene_pass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"

namespace rd::gl {
namespace {

// Attribute slots shared by the lit and the depth programs.
constexpr GLuint kPos = 0, kModel = 2, kColor = 6;

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
layout(location = 6) in vec4 i_color;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
out vec3 v_world;
out vec4 v_color;
out vec4 v_light;
void main() {
  vec4 world = mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0);
  v_world = world.xyz;
  v_color = i_color;
  v_light = u_lightViewProj * world;
  gl_Position = u_viewProj * world;
}
)";

// Flat shading from screen-space derivatives gives the faceted low-poly look and a normal
// that always faces the eye, so double-sided meshes light correctly.
const char* kLitFragment = R"(#version 330 core
in vec3 v_world;
in vec4 v_color;
in vec4 v_light;
uniform vec3 u_eye;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
uniform float u_unlit;
uniform sampler2DShadow u_shadow;
uniform float u_shadowTexel;
out vec4 o_color;
float Shadow(vec3 n) {
  vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, -u_sunDir), 0.0));
  float s = 0.0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      s += texture(u_shadow, vec3(p.xy + vec2(x, y) * u_shadowTexel, p.z - bias));
  return s / 9.0;
}
void main() {
  vec3 n = normalize(cross(dFdy(v_world), dFdx(v_world)));
  vec3 albedo = v_color.rgb;
  vec3 lit = albedo;
  if (u_unlit < 0.5) {
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    float diffuse = max(dot(n, -u_sunDir), 0.0) * Shadow(n);
    lit = albedo * (ambient + u_sunColor * diffuse);
    // A faint rim where a surface turns away from the eye lifts characters off the floor.
    float rim = pow(1.0 - max(dot(n, normalize(u_eye - v_world)), 0.0), 3.0);
    lit += rim * 0.22 * (u_ambientSky + albedo) * 0.5;
  }
  float d = distance(u_eye, v_world);
  float fog = smoothstep(u_fog.x, u_fog.y, d);
  o_color = vec4(mix(lit, u_fogColor, fog), v_color.a);
}
)";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
uniform mat4 u_lightViewProj;
void main() { gl_Position = u_lightViewProj * mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0); }
)";
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* kSkyVertex = R"(#version 330 core
out vec2 v_ndc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kSkyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_eye;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
out vec4 o_color;
void main() {
  vec4 far = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - u_eye);
  float t = clamp(dir.y * 1.6, 0.0, 1.0);
  o_color = vec4(mix(u_horizon, u_zenith, sqrt(t)), 1.0);
}
)";

void SetMat(GLuint program, const char* name, const glm::mat4& m) {
  glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(m));
}
void SetVec3(GLuint program, const char* name, Vec3 v) { glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z); }

void FillInstance(const MeshRenderer& r, float (&model)[16], float (&color)[4]) {
  glm::mat4 m = r.transform().localToWorld();
  std::memcpy(model, glm::value_ptr(m), sizeof(model));
  Color c = r.drawnColor();
  color[0] = c.r;
  color[1] = c.g;
  color[2] = c.b;
  color[3] = c.a;
}

}  // namespace

bool ScenePass::Init(Counters& c, std::string* error) {
  lit_ = NewProgram(c, kLitVertex, kLitFragment, error);
  if (!lit_) return false;
  depth_ = NewProgram(c, kDepthVertex, kDepthFragment, error);
  if (!depth_) return false;
  sky_ = NewProgram(c, kSkyVertex, kSkyFragment, error);
  if (!sky_) return false;
  skyVao_ = NewVertexArray(c);
  instanceVbo_ = NewBuffer(c);

  for (int k = 0; k < kPrimitiveCount; ++k) {
    const Mesh& m = Primitive(static_cast<MeshKind>(k));
    PrimitiveBuffers& b = primitives_[static_cast<size_t>(k)];
    b.vao = NewVertexArray(c);
    b.vbo = NewBuffer(c);
    b.ibo = NewBuffer(c);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vec3)), m.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPos);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles.size() * sizeof(uint32_t)), m.triangles.data(),
                 GL_STATIC_DRAW);
    b.indexCount = static_cast<GLsizei>(m.triangles.size());
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint i = 0; i < 5; ++i) {
      glEnableVertexAttribArray(kModel + i);
      glVertexAttribDivisor(kModel + i, 1);
    }
  }
  glBindVertexArray(0);

  shadowSize_ = Look{}.shadowMapSize;
  shadowTex_ = NewTexture(c);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  shadowFbo_ = NewFramebuffer(c);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    if (error) *error = "the shadow map framebuffer is incomplete";
    return false;
  }
  for (auto& b : batches_) b.reserve(64);
  packed_.reserve(512);
  renderers_.reserve(512);
  customDraws_.reserve(32);
  return true;
}

void ScenePass::Release() {
  for (auto& e : custom_) {
    glDeleteVertexArrays(1, &e->vao);
    glDeleteBuffers(1, &e->vbo);
    glDeleteBuffers(1, &e->ibo);
  }
  custom_.clear();
  for (auto& b : primitives_) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
  }
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTex_);
  glDeleteProgram(lit_);
  glDeleteProgram(depth_);
  glDeleteProgram(sky_);
}

ScenePass::CustomEntry& ScenePass::CustomFor(MeshRenderer& r, Counters& c) {
  CustomEntry* entry = nullptr;
  for (auto& e : custom_)
    if (e->renderer.get() == &r) entry = e.get();
  if (!entry) {
    // Reuse the slot of a renderer that is gone.
    for (auto& e : custom_)
      if (!e->renderer) entry = e.get();
    if (!entry) {
      custom_.push_back(std::make_unique<CustomEntry>());
      entry = custom_.back().get();
      entry->vao = NewVertexArray(c);
      entry->vbo = NewBuffer(c);
      entry->ibo = NewBuffer(c);
    }
    entry->renderer = Ref<MeshRenderer>(&r);
    entry->version = ~0ull;
  }
  if (entry->version != r.meshVersion()) {
    const Mesh& m = r.drawnMesh();
    glBindVertexArray(entry->vao);
    Upload(GL_ARRAY_BUFFER, entry->vbo, entry->vboCapacity, m.vertices.data(), m.vertices.size() * sizeof(Vec3));
    glEnableVertexAttribArray(kPos);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    // Indices past the vertices would read outside the buffer: drop such triangles.
    std::vector<uint32_t> safe;
    safe.reserve(m.triangles.size());
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
      uint32_t a = m.triangles[t], b = m.triangles[t + 1], d = m.triangles[t + 2];
      if (a < m.vertices.size() && b < m.vertices.size() && d < m.vertices.size()) safe.insert(safe.end(), {a, b, d});
    }
    Upload(GL_ELEMENT_ARRAY_BUFFER, entry->ibo, entry->iboCapacity, safe.data(), safe.size() * sizeof(uint32_t));
    entry->indexCount = static_cast<GLsizei>(safe.size());
    entry->version = r.meshVersion();
    glBindVertexArray(0);
  }
  entry->used = true;
  return *entry;
}

void ScenePass::Collect(World& world) {
  for (auto& b : batches_) b.clear();
  customDraws_.clear();
  renderers_.clear();
  world.FindObjectsOfType(renderers_);
}

void ScenePass::UploadInstances() {
  packed_.clear();
  for (size_t k = 0; k < batches_.size(); ++k) {
    batchOffset_[k] = packed_.size() * sizeof(Instance);
    packed_.insert(packed_.end(), batches_[k].begin(), batches_[k].end());
  }
  Upload(GL_ARRAY_BUFFER, instanceVbo_, instanceCapacity_, packed_.data(), packed_.size() * sizeof(Instance));
}

void ScenePass::SetInstanceAttributes(size_t offset) {
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(kModel + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offset + i * 4 * sizeof(float)));
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(offset + 16 * sizeof(float)));
}

void ScenePass::DrawBatches(bool shadowPass, bool transparent, Counters& c) {
  GLuint program = shadowPass ? depth_ : lit_;
  for (int kind = 0; kind < kPrimitiveCount; ++kind) {
    const PrimitiveBuffers& b = primitives_[static_cast<size_t>(kind)];
    for (int unlit = 0; unlit < 2; ++unlit) {
      for (int casts = 0; casts < 2; ++casts) {
        if (shadowPass && (!casts || unlit)) continue;
        int key = Key(kind, unlit, transparent, casts);
        const auto& list = batches_[static_cast<size_t>(key)];
        if (list.empty()) continue;
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        SetInstanceAttributes(batchOffset_[static_cast<size_t>(key)]);
        if (!shadowPass) glUniform1f(glGetUniformLocation(program, "u_unlit"), unlit ? 1.0f : 0.0f);
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(list.size()));
        ++c.drawCalls;
      }
    }
  }
}

void ScenePass::DrawCustom(bool shadowPass, bool transparent, Counters& c) {
  GLuint program = shadowPass ? depth_ : lit_;
  for (const CustomDraw& d : customDraws_) {
    if (d.transparent != transparent || (shadowPass && (!d.casts || d.unlit)) || d.entry->indexCount == 0) continue;
    glBindVertexArray(d.entry->vao);
    for (GLuint i = 0; i < 5; ++i) glDisableVertexAttribArray(kModel + i);
    for (GLuint i = 0; i < 4; ++i) glVertexAttrib4fv(kModel + i, d.instance.model + 4 * i);
    glVertexAttrib4fv(kColor, d.instance.color);
    if (!shadowPass) glUniform1f(glGetUniformLocation(program, "u_unlit"), d.unlit ? 1.0f : 0.0f);
    glDrawElements(GL_TRIANGLES, d.entry->indexCount, GL_UNSIGNED_INT, nullptr);
    ++c.drawCalls;
  }
}

void ScenePass::DrawSky(const View& view, const Look& look, Counters& c) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glUseProgram(sky_);
  SetMat(sky_, "u_invViewProj", glm::inverse(view.viewProj));
  SetVec3(sky_, "u_eye", view.eye);
  SetVec3(sky_, "u_zenith", look.skyZenith);
  SetVec3(sky_, "u_horizon", look.skyHorizon);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++c.drawCalls;
}

size_t ScenePass::Draw(World& world, const View& view, const Look& look, Counters& c, GLuint target) {
  Collect(world);
  for (auto& e : custom_) e->used = false;
  size_t drawn = 0;
  for (MeshRenderer* r : renderers_) {
    if (!r->isActiveAndEnabled()) continue;
    Color col = r->drawnColor();
    if (col.a <= 0) continue;
    bool transparent = col.a < 0.999f;
    if (r->mesh == MeshKind::Custom) {
      CustomDraw d{&CustomFor(*r, c), {}, transparent, r->castShadows, r->unlit};
      FillInstance(*r, d.instance.model, d.instance.color);
      customDraws_.push_back(d);
    } else {
      auto& list = batches_[static_cast<size_t>(Key(static_cast<int>(r->mesh), r->unlit, transparent, r->castShadows))];
      list.emplace_back();
      FillInstance(*r, list.back().model, list.back().color);
    }
    ++drawn;
  }
  // Buffers of code-built meshes whose renderer is gone are kept for reuse, their
  // contents released.
  for (auto& e : custom_)
    if (!e->used) e->renderer = Ref<MeshRenderer>();
  UploadInstances();

  // The light looks at the point of the ground the camera looks at, so the shadowed square
  // follows the action.
  Vec3 sun = glm::normalize(look.sunDirection);
  Vec3 focus = view.eye + view.forward * 12.0f;
  if (view.forward.y < -0.05f) {
    float t = std::clamp(-view.eye.y / view.forward.y, 0.0f, 40.0f);
    focus = view.eye + view.forward * t;
  }
  float R = look.shadowRadius;
  // Snap the focus to shadow texels so shadows do not shimmer while the camera glides.
  float texel = 2 * R / static_cast<float>(shadowSize_);
  glm::mat4 lightView = glm::lookAt(focus - sun * 60.0f, focus, std::abs(sun.y) > 0.99f ? kForward : kUp);
  glm::vec4 fl = lightView * glm::vec4(focus, 1);
  glm::vec2 snap = glm::vec2(std::floor(fl.x / texel) * texel - fl.x, std::floor(fl.y / texel) * texel - fl.y);
  lightView = glm::translate(glm::mat4(1), glm::vec3(snap, 0)) * lightView;
  lightViewProj_ = glm::ortho(-R, R, -R, R, 1.0f, 140.0f) * lightView;

  // Shadow pass.
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depth_);
  SetMat(depth_, "u_lightViewProj", lightViewProj_);
  DrawBatches(true, false, c);
  DrawCustom(true, false, c);
  glDisable(GL_POLYGON_OFFSET_FILL);

  // Colour pass.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, view.width, view.height);
  glUseProgram(lit_);
  SetMat(lit_, "u_viewProj", view.viewProj);
  SetMat(lit_, "u_lightViewProj", lightViewProj_);
  SetVec3(lit_, "u_eye", view.eye);
  SetVec3(lit_, "u_sunDir", sun);
  SetVec3(lit_, "u_sunColor", look.sunColor);
  SetVec3(lit_, "u_ambientSky", look.ambientSky);
  SetVec3(lit_, "u_ambientGround", look.ambientGround);
  SetVec3(lit_, "u_fogColor", look.skyHorizon);
  glUniform2f(glGetUniformLocation(lit_, "u_fog"), look.fogStart, look.fogEnd);
  glUniform1f(glGetUniformLocation(lit_, "u_shadowTexel"), 1.0f / static_cast<float>(shadowSize_));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glUniform1i(glGetUniformLocation(lit_, "u_shadow"), 0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  DrawBatches(false, false, c);
  glDisable(GL_CULL_FACE);  // code-built meshes are double-sided
  DrawCustom(false, false, c);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawBatches(false, true, c);
  DrawCustom(false, true, c);
  glDepthMask(GL_TRUE);
  return drawn;
}

}  // namespace rd::gl

#include "platform/render/gl/scene_pass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shadow_view.h"

namespace rd::gl {
namespace {

// Attribute slots shared by the lit, unlit and depth programs.
constexpr GLuint kPos = 0, kNormal = 1, kModel = 2, kColor = 6, kPattern = 7;

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_pattern;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform vec3 u_eye;
out vec3 v_light;
// The same for the whole mesh: a flat input costs a software rasteriser nothing per pixel.
flat out vec4 v_color;
#ifdef FACE_NORMAL
// A large box's faces are flat and drawn from the front only: their normal comes with
// their corners instead of from every pixel's derivatives, and so does everything that
// depends on the normal alone.
layout(location = 1) in vec3 a_normal;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
flat out vec3 v_normal;
flat out vec3 v_ambient;
flat out vec3 v_sun;  // the sun's light on the face, unshadowed
flat out float v_ndl;
// The way to the eye and the pattern's plane are linear in the world, so they interpolate
// exactly.
out vec3 v_toEye;
out vec2 v_uv;
#else
out vec3 v_world;
flat out vec2 v_pattern;
#endif
// A large box is drawn twice, by the programs with and without the shadow map, and the
// second draw must find exactly the depths of the first.
invariant gl_Position;
void main() {
  vec4 world = mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0);
  v_color = i_color;
  // The light's projection is orthographic, so its texture coordinates are linear in the
  // world and interpolate exactly: they are worked out here, not per pixel.
  v_light = (u_lightViewProj * world).xyz * 0.5 + 0.5;
#ifdef FACE_NORMAL
  vec3 n = normalize(transpose(inverse(mat3(i_m0.xyz, i_m1.xyz, i_m2.xyz))) * a_normal);
  v_normal = n;
  v_ndl = max(dot(n, -u_sunDir), 0.0);
  v_sun = u_sunColor * v_ndl;
  v_ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
  v_toEye = u_eye - world.xyz;
  // The plane the face faces most, so floors and walls both get the pattern.
  vec3 a = abs(n);
  vec2 plane = a.y >= a.x && a.y >= a.z ? world.xz : (a.x >= a.z ? world.zy : world.xy);
  v_uv = plane / i_pattern.y;
#else
  v_world = world.xyz;
  v_pattern = i_pattern.xy;
#endif
  gl_Position = u_viewProj * world;
}
)";

// Flat shading from screen-space derivatives gives the faceted low-poly look and a normal
// that always faces the eye, so double-sided meshes light correctly.
// The shadow filter is four bilinear comparisons 0.8 texels off the centre: the same
// spread (σ ≈ 0.9 texels) as a 3 × 3 grid of them at one texel, for less than half the
// texture reads, which are most of a software rasteriser's cost for the floor.
const char* kLitFragment = R"(#version 330 core
in vec3 v_light;
flat in vec4 v_color;
#ifdef FACE_NORMAL
flat in vec3 v_normal;
flat in vec3 v_ambient;
flat in vec3 v_sun;
flat in float v_ndl;
in vec3 v_toEye;
in vec2 v_uv;
#else
in vec3 v_world;
flat in vec2 v_pattern;
uniform vec3 u_eye;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_ambientGround;
#endif
uniform vec3 u_ambientSky;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
uniform sampler2DShadow u_shadow;
uniform float u_shadowTexel;
out vec4 o_color;
float Shadow(float ndl) {
#if SUNLIT
  return 1.0;
#else
  vec3 p = v_light;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float z = p.z - (0.0015 + 0.003 * (1.0 - ndl));  // kBias, kSlopeBias
  float o = 0.8 * u_shadowTexel;
  float s = texture(u_shadow, vec3(p.x - o, p.y - o, z));
  s += texture(u_shadow, vec3(p.x + o, p.y - o, z));
  s += texture(u_shadow, vec3(p.x - o, p.y + o, z));
  s += texture(u_shadow, vec3(p.x + o, p.y + o, z));
  return s * 0.25;
#endif
}
// 1 on plain surface, lower on the pattern's marks, `uv` counting tiles on the plane the
// surface faces most. Marks fade out with distance (and their screen-space width) so far
// tiles do not shimmer.
// Each pattern is its own program (PATTERN is defined before this source is compiled): a
// software rasteriser runs both sides of a branch, so a floor would pay for every pattern.
float Pattern(vec2 uv) {
#if PATTERN == 0
  return 1.0;
#else
  vec2 w = fwidth(uv);
  float fade = 1.0 - smoothstep(0.15, 0.5, max(w.x, w.y));
#if PATTERN == 1
  vec2 g = abs(fract(uv - 0.5) - 0.5) / max(w, vec2(1e-4));
  float line = 1.0 - min(min(g.x, g.y) / 1.5, 1.0);
  return 1.0 - 0.16 * line * fade;
#else
  vec2 c = floor(uv);
  float odd = mod(c.x + c.y, 2.0);
  return 1.0 - 0.07 * odd * fade;
#endif
#endif
}
void main() {
#ifdef FACE_NORMAL
  vec3 n = v_normal;
  vec3 albedo = v_color.rgb * Pattern(v_uv);
  vec3 lit = albedo * (v_ambient + v_sun * Shadow(v_ndl));
  vec3 toEye = v_toEye;
#else
  vec3 n = normalize(cross(dFdy(v_world), dFdx(v_world)));
#if PATTERN == 0
  vec3 albedo = v_color.rgb;
#else
  vec3 a = abs(n);
  vec2 plane = a.y >= a.x && a.y >= a.z ? v_world.xz : (a.x >= a.z ? v_world.zy : v_world.xy);
  vec3 albedo = v_color.rgb * Pattern(plane / v_pattern.y);
#endif
  float ndl = max(dot(n, -u_sunDir), 0.0);
  vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
  vec3 lit = albedo * (ambient + u_sunColor * (ndl * Shadow(ndl)));
  vec3 toEye = u_eye - v_world;
#endif
  // A faint rim where a surface turns away from the eye lifts characters off the floor.
  // The rim and the fog share the way to the eye: one square root per pixel.
  float eyeDist2 = dot(toEye, toEye);
  float invEyeDist = inversesqrt(eyeDist2);
  float r = 1.0 - max(dot(n, toEye) * invEyeDist, 0.0);
  lit += r * r * r * 0.22 * (u_ambientSky + albedo) * 0.5;
  float fog = smoothstep(u_fog.x, u_fog.y, eyeDist2 * invEyeDist);
  o_color = vec4(mix(lit, u_fogColor, fog), v_color.a);
}
)";

// Unlit: the colour as given, fogged like everything else.
const char* kUnlitFragment = R"(#version 330 core
in vec3 v_world;
flat in vec4 v_color;
uniform vec3 u_eye;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
  float fog = smoothstep(u_fog.x, u_fog.y, distance(u_eye, v_world));
  o_color = vec4(mix(v_color.rgb, u_fogColor, fog), v_color.a);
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

// The sky is drawn only over the screen above the horizon (below it the
// gradient is the horizon colour the frame is cleared to): a fan of up to five corners
// worked out on the CPU.
const char* kSkyVertex = R"(#version 330 core
uniform vec2 u_corners[6];
out vec2 v_ndc;
void main() {
  vec2 p = u_corners[gl_VertexID];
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

template <class Instance>
void FillInstance(const MeshRenderer& r, const glm::mat4& m, Instance& out) {
  std::memcpy(out.model, glm::value_ptr(m), sizeof(out.model));
  Color c = r.drawnColor();
  out.color[0] = c.r;
  out.color[1] = c.g;
  out.color[2] = c.b;
  out.color[3] = c.a;
  out.pattern[0] = static_cast<float>(r.pattern);
  out.pattern[1] = r.patternScale;
  out.pattern[2] = out.pattern[3] = 0;
}

// The six planes of a clip-space box (Gribb and Hartmann), normals pointing inside.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  std::array<glm::vec4, 6> p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& q : p) q /= glm::length(glm::vec3(q));
  return p;
}

bool SphereInside(const std::array<glm::vec4, 6>& planes, Vec3 centre, float radius) {
  for (const glm::vec4& q : planes)
    if (glm::dot(glm::vec3(q), centre) + q.w < -radius) return false;
  return true;
}

// The bounding radius of a mesh of local radius `r` under `m` (the longest axis scales it).
float WorldRadius(const glm::mat4& m, float r) {
  float s = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
  return r * s;
}

// `source` with `defines` after its version line.
std::string WithDefines(const char* source, const std::string& defines) {
  std::string s = source;
  s.insert(s.find('\n') + 1, defines);
  return s;
}

void LocalBox(const Mesh& m, Vec3& lo, Vec3& hi) {
  lo = hi = Vec3(0);
  if (m.vertices.empty()) return;
  lo = hi = m.vertices[0];
  for (const Vec3& v : m.vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
}

}  // namespace

bool ScenePass::Init(Counters& c, std::string* error) {
  // Lit programs: every mesh; a large box inside its shadowed rectangles; a large box
  // elsewhere.
  for (int p = 0; p < kPatterns; ++p)
    for (int kind = 0; kind < 3; ++kind) {
      const std::string defines = "#define PATTERN " + std::to_string(p) + "\n#define SUNLIT " + std::to_string(kind == 2 ? 1 : 0) +
                                  "\n" + (kind > 0 ? "#define FACE_NORMAL\n" : "");
      const std::string vertex = WithDefines(kLitVertex, defines), fragment = WithDefines(kLitFragment, defines);
      GLuint& program = (kind == 0 ? lit_ : kind == 1 ? largeLit_ : sunlit_)[static_cast<size_t>(p)];
      program = NewProgram(c, vertex.c_str(), fragment.c_str(), error);
      if (!program) return false;
    }
  unlit_ = NewProgram(c, kLitVertex, kUnlitFragment, error);
  if (!unlit_) return false;
  depth_ = NewProgram(c, kDepthVertex, kDepthFragment, error);
  if (!depth_) return false;
  sky_ = NewProgram(c, kSkyVertex, kSkyFragment, error);
  if (!sky_) return false;
  skyVao_ = NewVertexArray(c);
  instanceVbo_ = NewBuffer(c);

  for (int k = 0; k < kMeshes; ++k) {
    const Mesh& m = k < kPrimitiveCount ? Primitive(static_cast<MeshKind>(k)) : CoarsePrimitive(static_cast<MeshKind>(k - kPrimitiveCount));
    PrimitiveBuffers& b = primitives_[static_cast<size_t>(k)];
    b.vao = NewVertexArray(c);
    b.vbo = NewBuffer(c);
    b.ibo = NewBuffer(c);
    b.radius = m.Radius();
    LocalBox(m, b.lo, b.hi);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vec3)), m.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPos);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    if (k == static_cast<int>(MeshKind::Box)) {
      b.nbo = NewBuffer(c);
      glBindBuffer(GL_ARRAY_BUFFER, b.nbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.normals.size() * sizeof(Vec3)), m.normals.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(kNormal);
      glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles.size() * sizeof(uint32_t)), m.triangles.data(),
                 GL_STATIC_DRAW);
    b.indexCount = static_cast<GLsizei>(m.triangles.size());
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint i = 0; i < 6; ++i) {
      glEnableVertexAttribArray(kModel + i);
      glVertexAttribDivisor(kModel + i, 1);
    }
  }
  glBindVertexArray(0);

  shadowSize_ = Look{}.shadowMapSize;
  shadowTex_ = NewTexture(c);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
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
  packed_.reserve(1024);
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
    if (b.nbo) glDeleteBuffers(1, &b.nbo);
  }
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTex_);
  for (GLuint p : lit_) glDeleteProgram(p);
  for (GLuint p : sunlit_) glDeleteProgram(p);
  for (GLuint p : largeLit_) glDeleteProgram(p);
  glDeleteProgram(unlit_);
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
    // Same buffers, contents replaced in place: they grow only when the mesh outgrows them.
    const Mesh& m = r.drawnMesh();
    glBindVertexArray(entry->vao);
    Upload(GL_ARRAY_BUFFER, entry->vbo, entry->vboCapacity, m.vertices.data(), m.vertices.size() * sizeof(Vec3));
    glEnableVertexAttribArray(kPos);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    // Indices past the vertices would read outside the buffer: drop such triangles.
    const size_t n = m.vertices.size();
    const size_t whole = m.triangles.size() / 3 * 3;
    bool inRange = true;
    for (size_t i = 0; i < whole && inRange; ++i) inRange = m.triangles[i] < n;
    const uint32_t* indices = m.triangles.data();
    size_t count = whole;
    if (!inRange) {
      safeIndices_.clear();
      for (size_t t = 0; t < whole; t += 3) {
        uint32_t a = m.triangles[t], b = m.triangles[t + 1], d = m.triangles[t + 2];
        if (a < n && b < n && d < n) safeIndices_.insert(safeIndices_.end(), {a, b, d});
      }
      indices = safeIndices_.data();
      count = safeIndices_.size();
    }
    Upload(GL_ELEMENT_ARRAY_BUFFER, entry->ibo, entry->iboCapacity, indices, count * sizeof(uint32_t));
    entry->indexCount = static_cast<GLsizei>(count);
    entry->radius = m.Radius();
    LocalBox(m, entry->lo, entry->hi);
    entry->version = r.meshVersion();
    glBindVertexArray(0);
  }
  entry->used = true;
  return *entry;
}

// Below this size (radius in shadow texels) a curved primitive's coarse form casts the same
// shadow: its facets are under a texel, and the filter spreads two. On screen the fine form
// stays: a coarse head of 20 pixels already shows its facets.
constexpr float kCoarseBelowTexels = 8;
// The same on screen, in pixels of bounding radius: there a coarse facet is under a pixel
// wide at the silhouette and its shading steps blur into the edge's own. A limb's bounding
// radius is half its length, about three times its thickness; a ball's is its own.
constexpr float kCoarseSphereBelowPixels = 6;
constexpr float kCoarseLimbBelowPixels = 14;
// A box of this bounding radius on screen (pixels) or more reads the shadow map only where
// a shadow can fall on it: below it the rectangles would cost more than they save.
constexpr float kLargeBoxPixels = 40;

void ScenePass::Collect(World& world, Counters& c) {
  for (auto& b : batches_) b.clear();
  customDraws_.clear();
  largeBoxes_.clear();
  renderers_.clear();
  world.FindObjectsOfType(renderers_);
  for (auto& e : custom_) e->used = false;
  for (MeshRenderer* r : renderers_) {
    if (!r->isActiveAndEnabled()) continue;
    Color col = r->drawnColor();
    if (col.a <= 0) continue;
    const bool transparent = col.a < 0.999f;
    const bool casts = r->castShadows && !r->unlit && !transparent;
    const glm::mat4& m = r->transform().localToWorld();
    const Vec3 centre(m[3]);
    if (r->mesh == MeshKind::Custom) {
      CustomEntry& entry = CustomFor(*r, c);
      const float radius = WorldRadius(m, entry.radius);
      const bool inView = SphereInside(viewPlanes_, centre, radius);
      if (!inView && !(casts && SphereInside(lightPlanes_, centre, radius))) continue;
      CustomDraw& d = customDraws_.emplace_back(CustomDraw{&entry, {}, ShadingOf(*r), transparent, casts, inView});
      FillInstance(*r, m, d.instance);
      continue;
    }
    const int kind = static_cast<int>(r->mesh);
    if (kind < 0 || kind >= kPrimitiveCount) continue;
    const float radius = WorldRadius(m, primitives_[static_cast<size_t>(kind)].radius);
    const bool curved = r->mesh == MeshKind::Sphere || r->mesh == MeshKind::Capsule || r->mesh == MeshKind::Cylinder;
    Instance* filled = nullptr;
    if (SphereInside(viewPlanes_, centre, radius)) {
      const float ahead = glm::dot(centre - eye_, forward_);
      const int shading = ShadingOf(*r);
      if (r->mesh == MeshKind::Box && !transparent && shading < kPatterns &&
          (ahead <= radius || radius * pixelsPerMetre_ >= kLargeBoxPixels * ahead)) {
        LargeBox& b = largeBoxes_.emplace_back();
        b.shading = shading;
        b.depth = ahead;
        FillInstance(*r, m, b.instance);
        b.casts = casts && SphereInside(lightPlanes_, centre, radius);
        continue;
      }
      const bool small = curved && ahead > radius && radius * pixelsPerMetre_ <
          (r->mesh == MeshKind::Sphere ? kCoarseSphereBelowPixels : kCoarseLimbBelowPixels) * ahead;
      filled = &batches_[static_cast<size_t>(Key(small ? kind + kPrimitiveCount : kind, shading, transparent))].emplace_back();
      FillInstance(*r, m, *filled);
    }
    if (casts && SphereInside(lightPlanes_, centre, radius)) {
      const bool coarse = curved && radius < kCoarseBelowTexels * shadowTexel_;
      Instance& s = batches_[static_cast<size_t>(ShadowKey(coarse ? kind + kPrimitiveCount : kind))].emplace_back();
      if (filled)
        s = *filled;
      else
        FillInstance(*r, m, s);
    }
  }
  // Buffers of code-built meshes whose renderer is gone are kept for reuse, their
  // contents released.
  for (auto& e : custom_)
    if (!e->used) e->renderer = Ref<MeshRenderer>();
}

void ScenePass::UploadInstances() {
  packed_.clear();
  for (size_t k = 0; k < batches_.size(); ++k) {
    batchOffset_[k] = packed_.size() * sizeof(Instance);
    packed_.insert(packed_.end(), batches_[k].begin(), batches_[k].end());
  }
  for (LargeBox& b : largeBoxes_) {
    b.offset = packed_.size() * sizeof(Instance);
    packed_.push_back(b.instance);
  }
  Upload(GL_ARRAY_BUFFER, instanceVbo_, instanceCapacity_, packed_.data(), packed_.size() * sizeof(Instance));
}

void ScenePass::SetInstanceAttributes(size_t offset) {
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(kModel + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offset + i * 4 * sizeof(float)));
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(offset + offsetof(Instance, color)));
  glVertexAttribPointer(kPattern, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<const void*>(offset + offsetof(Instance, pattern)));
}

int ScenePass::ShadingOf(const MeshRenderer& r) {
  if (r.unlit) return kUnlit;
  return std::clamp(static_cast<int>(r.pattern), 0, kPatterns - 1);
}

void ScenePass::DrawBatch(size_t key, int kind, Counters& c) {
  const auto& list = batches_[key];
  if (list.empty()) return;
  const PrimitiveBuffers& b = primitives_[static_cast<size_t>(kind)];
  glBindVertexArray(b.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  SetInstanceAttributes(batchOffset_[key]);
  glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(list.size()));
  ++c.drawCalls;
}

void ScenePass::DrawBatches(int shading, bool transparent, Counters& c) {
  // Boxes last: the floor and the walls are boxes, and what stands on them is then already
  // in the depth buffer to hide the floor's pixels under it.
  for (int i = 0; i < kMeshes; ++i) {
    const int kind = kMeshes - 1 - i;
    DrawBatch(static_cast<size_t>(Key(kind, shading, transparent)), kind, c);
  }
}

void ScenePass::DrawShadowBatches(Counters& c) {
  for (int kind = 0; kind < kMeshes; ++kind) DrawBatch(static_cast<size_t>(ShadowKey(kind)), kind, c);
}

void ScenePass::DrawCustom(bool shadowPass, int shading, bool transparent, Counters& c) {
  for (const CustomDraw& d : customDraws_) {
    if (d.entry->indexCount == 0) continue;
    if (shadowPass ? !d.casts : (!d.inView || d.transparent != transparent || d.shading != shading)) continue;
    glBindVertexArray(d.entry->vao);
    for (GLuint i = 0; i < 6; ++i) glDisableVertexAttribArray(kModel + i);
    for (GLuint i = 0; i < 4; ++i) glVertexAttrib4fv(kModel + i, d.instance.model + 4 * i);
    glVertexAttrib4fv(kColor, d.instance.color);
    glVertexAttrib4fv(kPattern, d.instance.pattern);
    glDrawElements(GL_TRIANGLES, d.entry->indexCount, GL_UNSIGNED_INT, nullptr);
    ++c.drawCalls;
  }
}

namespace {

// The light's orthographic depth range (metres along the light from its eye) and the
// shader's depth bias in that range's units: a constant and a slope term (see Shadow).
constexpr float kLightNear = 1, kLightFar = 140;
// How far behind the ground's focus the light's eye stands.
constexpr float kLightBack = 60;
constexpr float kBias = 0.0015f, kSlopeBias = 0.003f;
// How far from a texel the filter reads, in texels: its taps are 0.8 off the centre and
// each blends the two texels around it, and a caster covers the texels whose centres it
// covers.
constexpr float kReachTexels = 3;
// Longer rectangles on a face are cut into pieces of this side (metres), so that their
// bounds on screen stay close to them when seen at a slant.
constexpr float kPieceMetres = 3;
constexpr size_t kMaxRectsPerBox = 24;

bool Touch(int a0, int a1, int b0, int b1) { return a0 <= b1 && b0 <= a1; }

// Grows rectangle `i` of `rects` over every other of `from..` it touches, until none touches.
template <class R, class Overlap, class Join>
void MergeFrom(std::vector<R>& rects, size_t from, Overlap overlap, Join join) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = from; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size();) {
        if (overlap(rects[i], rects[j])) {
          join(rects[i], rects[j]);
          rects[j] = rects.back();
          rects.pop_back();
          merged = true;
        } else {
          ++j;
        }
      }
  }
}

}  // namespace

namespace {

// The lowest point of the box `lo..hi` under `m` along `n`, measured from `origin`.
float LowestAlong(const glm::mat4& m, Vec3 lo, Vec3 hi, Vec3 n, Vec3 origin) {
  const Vec3 centre(m * glm::vec4((lo + hi) * 0.5f, 1));
  const Vec3 half = (hi - lo) * 0.5f;
  float low = glm::dot(n, centre - origin);
  for (int i = 0; i < 3; ++i) low -= std::abs(glm::dot(n, Vec3(m[i]))) * half[i];
  return low;
}

}  // namespace

// A large box shadows a point only if the way from it to the sun goes through the box. For
// a point above one of the box's sunlit faces that way leaves the box behind; the filter's
// neighbouring texels look up to its reach aside, below the face, and find the box nearer
// than the point by less than the depth bias unless the point is lower than `floorBelow`
// under the face. A floor under everything in view is then left out of the map: it covers
// every texel, and the only points it could darken are below it.
void ScenePass::KeepShadowingLargeBoxes(Vec3 sun) {
  const float reach = kReachTexels * shadowTexel_;
  const float bias = (kLightFar - kLightNear) * kBias;  // the least the shader subtracts
  auto& casting = batches_[static_cast<size_t>(ShadowKey(static_cast<int>(MeshKind::Box)))];
  for (const LargeBox& box : largeBoxes_) {
    if (!box.casts) continue;
    const glm::mat4 m = glm::make_mat4(box.instance.model);
    struct SunlitFace {
      Vec3 n, centre;
      float floorBelow;
    };
    std::array<SunlitFace, 6> faces{};
    size_t count = 0;
    bool keep = false;
    for (int face = 0; face < 6 && !keep; ++face) {
      const int a = face / 2;
      const Vec3 out = Vec3(m[a]) * (face % 2 ? -0.5f : 0.5f);
      Vec3 n = glm::cross(Vec3(m[(a + 1) % 3]), Vec3(m[(a + 2) % 3]));
      if (glm::length(n) < 1e-9f) {
        keep = true;  // a flattened box: no faces to reason with
        break;
      }
      n = glm::normalize(n);
      if (glm::dot(n, out) < 0) n = -n;
      const float ndl = -glm::dot(n, sun);
      if (ndl <= 1e-4f) continue;
      const float aside = reach * std::sqrt(std::max(0.0f, 1 - ndl * ndl));
      // The box's own face: its neighbouring texels are the box under the face itself.
      if (aside > ndl * (kLightFar - kLightNear) * (kBias + kSlopeBias * (1 - ndl))) keep = true;
      faces[count++] = {n, Vec3(m[3]) + out, aside - bias * ndl};
    }
    auto clear = [&](const glm::mat4& r, Vec3 lo, Vec3 hi) {
      for (size_t f = 0; f < count; ++f)
        if (LowestAlong(r, lo, hi, faces[f].n, faces[f].centre) >= faces[f].floorBelow) return true;
      return false;
    };
    for (int k = 0; k < kColourBatches && !keep; ++k) {
      if ((k % kVariants) / 2 == kUnlit) continue;  // reads no shadow
      const PrimitiveBuffers& b = primitives_[static_cast<size_t>(k / kVariants)];
      for (const Instance& i : batches_[static_cast<size_t>(k)])
        if (!clear(glm::make_mat4(i.model), b.lo, b.hi)) {
          keep = true;
          break;
        }
    }
    for (const CustomDraw& d : customDraws_)
      if (!keep && d.inView && d.shading != kUnlit) keep = !clear(glm::make_mat4(d.instance.model), d.entry->lo, d.entry->hi);
    const PrimitiveBuffers& unit = primitives_[static_cast<size_t>(MeshKind::Box)];
    for (const LargeBox& other : largeBoxes_)
      if (!keep && &other != &box) keep = !clear(glm::make_mat4(other.instance.model), unit.lo, unit.hi);
    if (keep) casting.push_back(box.instance);
  }
}

void ScenePass::AddCaster(const glm::mat4& m, Vec3 lo, Vec3 hi) {
  std::array<Vec3, 8>& corners = casters_.emplace_back();
  for (int i = 0; i < 8; ++i) {
    Vec3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    corners[static_cast<size_t>(i)] = Vec3(m * glm::vec4(p, 1));
  }
}

void ScenePass::FindShadowedRects(const View& view, Vec3 sun) {
  shadowedRects_.clear();
  casters_.clear();
  if (largeBoxes_.empty()) return;
  for (int kind = 0; kind < kMeshes; ++kind) {
    const PrimitiveBuffers& b = primitives_[static_cast<size_t>(kind % kPrimitiveCount)];
    for (const Instance& i : batches_[static_cast<size_t>(ShadowKey(kind))]) AddCaster(glm::make_mat4(i.model), b.lo, b.hi);
  }
  for (const CustomDraw& d : customDraws_)
    if (d.casts) AddCaster(glm::make_mat4(d.instance.model), d.entry->lo, d.entry->hi);
  const float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
  for (LargeBox& box : largeBoxes_) {
    box.firstRect = shadowedRects_.size();
    const glm::mat4 m = glm::make_mat4(box.instance.model);
    for (int face = 0; face < 6; ++face) {
      const int a = face / 2;
      const Vec3 out = Vec3(m[a]) * (face % 2 ? -0.5f : 0.5f);
      const Vec3 u(m[(a + 1) % 3]), v(m[(a + 2) % 3]);
      const Vec3 centre = Vec3(m[3]) + out;
      Vec3 n = glm::cross(u, v);
      const float uu = glm::dot(u, u), vv = glm::dot(v, v);
      if (glm::length(n) < 1e-9f || uu < 1e-12f || vv < 1e-12f) continue;
      n = glm::normalize(n);
      if (glm::dot(n, out) < 0) n = -n;
      // A face the sun does not reach gets none of its light, shadowed or not; one facing
      // away from the eye is culled.
      const float ndl = -glm::dot(n, sun);
      if (ndl <= 1e-4f || glm::dot(n, view.eye - centre) <= 0) continue;
      // A caster no higher above the face than this cannot darken it: the depth bias, less
      // what the face's own slope in the map adds over the filter's reach.
      const float reach = kReachTexels * shadowTexel_;
      const float bias = (kLightFar - kLightNear) * (kBias + kSlopeBias * (1 - ndl));
      const float flatBelow = ndl * (bias - reach * std::sqrt(std::max(0.0f, 1 - ndl * ndl)) / ndl);
      const float grow = reach / ndl;
      const float growS = grow / std::sqrt(uu), growT = grow / std::sqrt(vv);
      faceRects_.clear();
      for (const auto& corners : casters_) {
        float top = -1e30f;
        for (const Vec3& q : corners) top = std::max(top, glm::dot(n, q - centre));
        if (top <= flatBelow) continue;
        // Where the light through each corner meets the face's plane; the caster's shadow
        // lies inside their bounds (a parallel projection keeps the hull).
        FaceRect r{1e30f, 1e30f, -1e30f, -1e30f};
        for (const Vec3& q : corners) {
          const Vec3 d = q + sun * (glm::dot(n, q - centre) / ndl) - centre;
          const float fs = glm::dot(d, u) / uu, ft = glm::dot(d, v) / vv;
          r = {std::min(r.s0, fs), std::min(r.t0, ft), std::max(r.s1, fs), std::max(r.t1, ft)};
        }
        r = {std::max(r.s0 - growS, -0.5f), std::max(r.t0 - growT, -0.5f), std::min(r.s1 + growS, 0.5f), std::min(r.t1 + growT, 0.5f)};
        if (r.s0 < r.s1 && r.t0 < r.t1) faceRects_.push_back(r);
      }
      MergeFrom(
          faceRects_, 0, [](const FaceRect& p, const FaceRect& q) { return p.s0 <= q.s1 && q.s0 <= p.s1 && p.t0 <= q.t1 && q.t0 <= p.t1; },
          [](FaceRect& p, const FaceRect& q) { p = {std::min(p.s0, q.s0), std::min(p.t0, q.t0), std::max(p.s1, q.s1), std::max(p.t1, q.t1)}; });
      for (const FaceRect& r : faceRects_) {
        const int ns = std::clamp(static_cast<int>(std::ceil((r.s1 - r.s0) * std::sqrt(uu) / kPieceMetres)), 1, 16);
        const int nt = std::clamp(static_cast<int>(std::ceil((r.t1 - r.t0) * std::sqrt(vv) / kPieceMetres)), 1, 16);
        for (int i = 0; i < ns; ++i)
          for (int j = 0; j < nt; ++j) {
            const float s0 = r.s0 + (r.s1 - r.s0) * static_cast<float>(i) / static_cast<float>(ns);
            const float s1 = r.s0 + (r.s1 - r.s0) * static_cast<float>(i + 1) / static_cast<float>(ns);
            const float t0 = r.t0 + (r.t1 - r.t0) * static_cast<float>(j) / static_cast<float>(nt);
            const float t1 = r.t0 + (r.t1 - r.t0) * static_cast<float>(j + 1) / static_cast<float>(nt);
            // The piece's corners in clip space, cut by the near plane (z >= -w), then
            // bounded on screen.
            const glm::vec4 quad[4] = {view.viewProj * glm::vec4(centre + u * s0 + v * t0, 1),
                                       view.viewProj * glm::vec4(centre + u * s1 + v * t0, 1),
                                       view.viewProj * glm::vec4(centre + u * s1 + v * t1, 1),
                                       view.viewProj * glm::vec4(centre + u * s0 + v * t1, 1)};
            clipped_.clear();
            for (int k = 0; k < 4; ++k) {
              const glm::vec4 &p = quad[k], &q = quad[(k + 1) % 4];
              const float dp = p.z + p.w, dq = q.z + q.w;
              if (dp >= 0) clipped_.push_back(p);
              if ((dp >= 0) != (dq >= 0)) clipped_.push_back(p + (q - p) * (dp / (dp - dq)));
            }
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (const glm::vec4& p : clipped_) {
              const float iw = 1 / std::max(p.w, 1e-6f);
              const float x = (p.x * iw * 0.5f + 0.5f) * w, y = (p.y * iw * 0.5f + 0.5f) * h;
              x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
            // A pixel of margin: the rectangle decides whole pixels, the edge's samples
            // may fall either side.
            const int px0 = static_cast<int>(std::clamp(std::floor(x0) - 1, 0.0f, w));
            const int py0 = static_cast<int>(std::clamp(std::floor(y0) - 1, 0.0f, h));
            const int px1 = static_cast<int>(std::clamp(std::ceil(x1) + 1, 0.0f, w));
            const int py1 = static_cast<int>(std::clamp(std::ceil(y1) + 1, 0.0f, h));
            if (px0 < px1 && py0 < py1) shadowedRects_.push_back({px0, py0, px1, py1});
          }
      }
    }
    auto touch = [](const ScreenRect& p, const ScreenRect& q) { return Touch(p.x0, p.x1, q.x0, q.x1) && Touch(p.y0, p.y1, q.y0, q.y1); };
    auto join = [](ScreenRect& p, const ScreenRect& q) {
      p = {std::min(p.x0, q.x0), std::min(p.y0, q.y0), std::max(p.x1, q.x1), std::max(p.y1, q.y1)};
    };
    MergeFrom(shadowedRects_, box.firstRect, touch, join);
    // Beyond a few dozen the draws cost more than the pixels: one rectangle around them all.
    while (shadowedRects_.size() - box.firstRect > kMaxRectsPerBox) {
      join(shadowedRects_[box.firstRect], shadowedRects_.back());
      shadowedRects_.pop_back();
    }
    box.rectCount = shadowedRects_.size() - box.firstRect;
  }
}

void ScenePass::DrawOneBox(size_t offset, Counters& c) {
  const PrimitiveBuffers& b = primitives_[static_cast<size_t>(MeshKind::Box)];
  glBindVertexArray(b.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  SetInstanceAttributes(offset);
  glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, 1);
  ++c.drawCalls;
}

void ScenePass::DrawLargeBoxes(int shading, const View& view, const Look& look, Vec3 sun, Counters& c) {
  if (std::none_of(largeBoxes_.begin(), largeBoxes_.end(), [&](const LargeBox& b) { return b.shading == shading; })) return;
  glEnable(GL_CULL_FACE);
  // With the shadow map inside its rectangles first; then the rest of it without, which
  // fails the depth test where the first draw already is.
  SetColourUniforms(largeLit_[static_cast<size_t>(shading)], view, look, sun);
  glEnable(GL_SCISSOR_TEST);
  for (const LargeBox& b : largeBoxes_) {
    if (b.shading != shading) continue;
    for (size_t i = b.firstRect; i < b.firstRect + b.rectCount; ++i) {
      const ScreenRect& r = shadowedRects_[i];
      glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      DrawOneBox(b.offset, c);
    }
  }
  glDisable(GL_SCISSOR_TEST);
  SetColourUniforms(sunlit_[static_cast<size_t>(shading)], view, look, sun);
  for (const LargeBox& b : largeBoxes_)
    if (b.shading == shading) DrawOneBox(b.offset, c);
  glDisable(GL_CULL_FACE);
}

// Drawn after the opaque meshes at the far plane, so it shades only the pixels they leave,
// and only above the horizon.
void ScenePass::DrawSky(const View& view, const Look& look, Counters& c) {
  const glm::mat4 inv = glm::inverse(view.viewProj);
  // A view ray through NDC (x, y) points up where far.y - eye.y * far.w > 0, far being the
  // far-plane point; that is linear in x and y, so the screen above the horizon
  // is the screen square clipped by one line.
  auto above = [&](glm::vec2 p) {
    glm::vec4 far = inv * glm::vec4(p, 1, 1);
    return (far.y - view.eye.y * far.w) * (far.w < 0 ? -1.0f : 1.0f);
  };
  const glm::vec2 square[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  std::array<glm::vec2, 6> fan{};
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    glm::vec2 a = square[i], b = square[(i + 1) % 4];
    float la = above(a), lb = above(b);
    if (la >= 0) fan[static_cast<size_t>(n++)] = a;
    if ((la >= 0) != (lb >= 0)) fan[static_cast<size_t>(n++)] = a + (b - a) * (la / (la - lb));
  }
  if (n < 3) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glUseProgram(sky_);
  SetMat(sky_, "u_invViewProj", inv);
  glUniform2fv(glGetUniformLocation(sky_, "u_corners"), n, &fan[0].x);
  SetVec3(sky_, "u_eye", view.eye);
  SetVec3(sky_, "u_zenith", look.skyZenith);
  SetVec3(sky_, "u_horizon", look.skyHorizon);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLE_FAN, 0, n);
  ++c.drawCalls;
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

void ScenePass::SetColourUniforms(GLuint program, const View& view, const Look& look, Vec3 sun) {
  glUseProgram(program);
  SetMat(program, "u_viewProj", view.viewProj);
  SetMat(program, "u_lightViewProj", lightViewProj_);
  SetVec3(program, "u_eye", view.eye);
  SetVec3(program, "u_sunDir", sun);
  SetVec3(program, "u_sunColor", look.sunColor);
  SetVec3(program, "u_ambientSky", look.ambientSky);
  SetVec3(program, "u_ambientGround", look.ambientGround);
  SetVec3(program, "u_fogColor", look.skyHorizon);
  glUniform2f(glGetUniformLocation(program, "u_fog"), look.fogStart, look.fogEnd);
  glUniform1f(glGetUniformLocation(program, "u_shadowTexel"), 1.0f / static_cast<float>(shadowSize_));
  glUniform1i(glGetUniformLocation(program, "u_shadow"), 0);
}

size_t ScenePass::Draw(World& world, const View& view, const Look& look, Counters& c, GLuint target) {
  // The light looks at the point of the ground the camera looks at, so the shadowed square
  // follows the action.
  Vec3 sun = glm::normalize(look.sunDirection);
  Vec3 focus = view.eye + view.forward * 12.0f;
  if (view.forward.y < -0.05f) {
    float t = std::clamp(-view.eye.y / view.forward.y, 0.0f, 40.0f);
    focus = view.eye + view.forward * t;
  }
  const float R = look.shadowRadius;
  const float texel = 2 * R / static_cast<float>(shadowSize_);
  lightViewProj_ = ShadowViewProj(sun, focus, R, shadowSize_, kLightBack, kLightNear, kLightFar);
  viewPlanes_ = FrustumPlanes(view.viewProj);
  lightPlanes_ = FrustumPlanes(lightViewProj_);

  shadowTexel_ = texel;
  eye_ = view.eye;
  forward_ = view.forward;
  pixelsPerMetre_ = view.proj[1][1] * 0.5f * static_cast<float>(view.height);
  Collect(world, c);
  // Opaque near to far, so nearer surfaces hide farther ones before they are shaded;
  // transparent far to near, so they blend over what is behind them.
  auto depth = [&](const Instance& i) {
    return (i.model[12] - view.eye.x) * view.forward.x + (i.model[13] - view.eye.y) * view.forward.y +
           (i.model[14] - view.eye.z) * view.forward.z;
  };
  for (int kind = 0; kind < kMeshes; ++kind)
    for (int shading = 0; shading < kShadings; ++shading) {
      auto& opaque = batches_[static_cast<size_t>(Key(kind, shading, false))];
      std::sort(opaque.begin(), opaque.end(), [&](const Instance& a, const Instance& b) { return depth(a) < depth(b); });
      auto& blended = batches_[static_cast<size_t>(Key(kind, shading, true))];
      std::sort(blended.begin(), blended.end(), [&](const Instance& a, const Instance& b) { return depth(a) > depth(b); });
    }
  std::sort(largeBoxes_.begin(), largeBoxes_.end(), [](const LargeBox& a, const LargeBox& b) { return a.depth < b.depth; });
  KeepShadowingLargeBoxes(sun);
  FindShadowedRects(view, sun);
  UploadInstances();
  size_t drawn = customDraws_.size() + largeBoxes_.size();
  for (int k = 0; k < kColourBatches; ++k) drawn += batches_[static_cast<size_t>(k)].size();
  for (const CustomDraw& d : customDraws_) drawn -= !d.inView;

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
  shadowCasters_ = 0;
  for (int kind = 0; kind < kMeshes; ++kind) shadowCasters_ += batches_[static_cast<size_t>(ShadowKey(kind))].size();
  for (const CustomDraw& d : customDraws_) shadowCasters_ += d.casts;
  DrawShadowBatches(c);
  DrawCustom(true, 0, false, c);
  glDisable(GL_POLYGON_OFFSET_FILL);

  // Colour pass: opaque lit, opaque unlit, the sky behind them, then what is transparent.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, view.width, view.height);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  // Unpatterned first: the patterned are mostly floors and walls, hidden behind what stands
  // on them.
  for (int shading = 0; shading < kShadings; ++shading) {
    SetColourUniforms(Program(shading), view, look, sun);
    glEnable(GL_CULL_FACE);
    DrawBatches(shading, false, c);
    glDisable(GL_CULL_FACE);  // code-built meshes are double-sided
    DrawCustom(false, shading, false, c);
    if (shading < kPatterns) DrawLargeBoxes(shading, view, look, sun, c);
  }
  DrawSky(view, look, c);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (int shading = 0; shading < kShadings; ++shading) {
    glUseProgram(Program(shading));
    DrawBatches(shading, true, c);
    DrawCustom(false, shading, true, c);
  }
  glDepthMask(GL_TRUE);
  return drawn;
}

}  // namespace rd::gl

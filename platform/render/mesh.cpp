#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rd {

size_t Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3(0));
  size_t skipped = 0;
  const size_t n = vertices.size();
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= n || b >= n || c >= n) {
      ++skipped;
      continue;
    }
    // Counter-clockwise seen from outside in a left-handed frame (+x right, +y up, +z
    // forward) means the outward normal is (c - a) x (b - a).
    Vec3 face = glm::cross(vertices[c] - vertices[a], vertices[b] - vertices[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (Vec3& v : normals) {
    float len = glm::length(v);
    v = len > 1e-12f ? v / len : kUp;
  }
  return skipped;
}

void Mesh::Reserve(size_t vertexCount, size_t indexCount) {
  vertices.reserve(vertexCount);
  normals.reserve(vertexCount);
  uvs.reserve(vertexCount);
  triangles.reserve(indexCount);
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  uvs.clear();
  triangles.clear();
}

float Mesh::Radius() const {
  float r = 0;
  for (const Vec3& v : vertices) r = std::max(r, glm::length(v));
  return r;
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A parallelogram whose outward side is cross(right, up).
void AddQuad(Mesh& m, Vec3 origin, Vec3 right, Vec3 up) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {origin, origin + right, origin + right + up, origin + up});
  m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  m.triangles.insert(m.triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

Mesh MakeBox() {
  Mesh m;
  const float h = 0.5f;
  for (Vec3 n : {kRight, -kRight, kUp, -kUp, kForward, -kForward}) {
    Vec3 right = std::abs(n.y) > 0.5f ? kForward : kUp;
    Vec3 up = glm::cross(n, right);  // so that cross(right, up) == n
    AddQuad(m, n * h - right * h - up * h, right, up);
  }
  m.RecalculateNormals();
  return m;
}

// A surface of revolution about y: `profile` gives (radius, y) for v in 0..1, bottom to top.
template <class Profile>
Mesh MakeRevolution(int segments, int rings, Profile profile) {
  Mesh m;
  for (int r = 0; r <= rings; ++r) {
    float v = static_cast<float>(r) / static_cast<float>(rings);
    auto [radius, y] = profile(v);
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / static_cast<float>(segments);
      float a = u * 2 * kPi;
      m.vertices.push_back({radius * std::sin(a), y, radius * std::cos(a)});
      m.uvs.push_back({u, v});
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      m.triangles.insert(m.triangles.end(), {a, c, b, b, c, d});
    }
  }
  return m;
}

// Closes a ring of a revolution mesh with a flat cap at height y.
void AddCap(Mesh& m, int segments, float radius, float y, bool top) {
  auto centre = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({0, y, 0});
  m.uvs.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float a = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
    m.vertices.push_back({radius * std::sin(a), y, radius * std::cos(a)});
    m.uvs.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    uint32_t a = centre + 1 + s, b = a + 1;
    // The angle runs clockwise seen from above.
    if (top)
      m.triangles.insert(m.triangles.end(), {centre, b, a});
    else
      m.triangles.insert(m.triangles.end(), {centre, a, b});
  }
}

Mesh MakeSphere(int segments = 24, int rings = 16) {
  Mesh m = MakeRevolution(segments, rings, [](float v) {
    float phi = (v - 0.5f) * kPi;
    return std::pair{0.5f * std::cos(phi), 0.5f * std::sin(phi)};
  });
  m.RecalculateNormals();
  return m;
}

// One unit across and two tall, the usual capsule of a character collider.
Mesh MakeCapsule(int segments = 24, int half = 8) {
  Mesh m = MakeRevolution(segments, 2 * half + 1, [half](float v) {
    // Rings 0..half are the lower hemisphere, half+1..2half+1 the upper.
    float ring = v * (2 * half + 1);
    if (ring <= half) {
      float phi = (ring / half - 1) * kPi / 2;
      return std::pair{0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi)};
    }
    float phi = (ring - half - 1) / half * kPi / 2;
    return std::pair{0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)};
  });
  m.RecalculateNormals();
  return m;
}

// One unit across and two tall, centred.
Mesh MakeCylinder(int segments = 24) {
  Mesh side = MakeRevolution(segments, 1, [](float v) { return std::pair{0.5f, v * 2 - 1}; });
  side.RecalculateNormals();
  Mesh caps;
  AddCap(caps, segments, 0.5f, 1, true);
  AddCap(caps, segments, 0.5f, -1, false);
  caps.RecalculateNormals();
  auto base = static_cast<uint32_t>(side.vertices.size());
  side.vertices.insert(side.vertices.end(), caps.vertices.begin(), caps.vertices.end());
  side.normals.insert(side.normals.end(), caps.normals.begin(), caps.normals.end());
  side.uvs.insert(side.uvs.end(), caps.uvs.begin(), caps.uvs.end());
  for (uint32_t i : caps.triangles) side.triangles.push_back(base + i);
  return side;
}

// Ten units square in x and z, facing up.
Mesh MakePlane() {
  Mesh m;
  AddQuad(m, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0});
  m.RecalculateNormals();
  return m;
}

// One unit square in x and y, facing -z (towards a camera looking along +z).
Mesh MakeQuad() {
  Mesh m;
  AddQuad(m, {0.5f, -0.5f, 0}, {-1, 0, 0}, {0, 1, 0});
  m.RecalculateNormals();
  return m;
}

}  // namespace

const Mesh& Primitive(MeshKind kind) {
  static const std::array<Mesh, kPrimitiveCount> primitives{MakeBox(),      MakeSphere(), MakeCapsule(),
                                                           MakeCylinder(), MakePlane(),  MakeQuad()};
  static const Mesh empty;
  auto i = static_cast<int>(kind);
  return i >= 0 && i < kPrimitiveCount ? primitives[static_cast<size_t>(i)] : empty;
}

const Mesh& CoarsePrimitive(MeshKind kind) {
  static const Mesh sphere = MakeSphere(12, 8), capsule = MakeCapsule(12, 4), cylinder = MakeCylinder(12);
  switch (kind) {
    case MeshKind::Sphere: return sphere;
    case MeshKind::Capsule: return capsule;
    case MeshKind::Cylinder: return cylinder;
    default: return Primitive(kind);
  }
}

}  // namespace rd

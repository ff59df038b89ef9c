#pragma once
// Triangle meshes: the unit primitives every renderer can name, and meshes built in code
// (a vision cone's fan). Units are metres in the object's local space; a primitive is one
// unit across and takes its size from the transform's scale.
//
// Winding: triangles are counter-clockwise seen from outside in the game's axes (+y up,
// +z forward, +x right), and RecalculateNormals follows that winding.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace rd {

enum class MeshKind : int32_t { Box, Sphere, Capsule, Cylinder, Plane, Quad, Custom };
inline constexpr int kPrimitiveCount = 6;  // the kinds before Custom

// A surface pattern drawn over a renderer's colour: none, a thin grid of lines, or a soft
// checker of two shades.
enum class MeshPattern : int32_t { None, Grid, Checker };

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;  // one per vertex; RecalculateNormals fills them
  std::vector<Vec2> uvs;      // one per vertex or empty
  std::vector<uint32_t> triangles;  // three vertex indices per triangle

  // Smooth normals: each vertex gets the normalised sum of its triangles' area-weighted
  // face normals. A vertex no triangle uses gets +y. Triangle indices out of range are
  // skipped (and counted by the return value), never read.
  size_t RecalculateNormals();
  void Clear();
  // Room for a mesh of this size in every list, so that rebuilding one up to it allocates nothing.
  void Reserve(size_t vertexCount, size_t indexCount);
  size_t triangleCount() const { return triangles.size() / 3; }
  // Bounding radius around the local origin: what culling and the shadow box use.
  float Radius() const;
};

// The unit primitive of a kind (Custom: an empty mesh). Built once and shared.
const Mesh& Primitive(MeshKind kind);
// The same primitive with half the segments around and along (a quarter of the
// triangles), for where it covers only a few pixels or shadow texels; boxes, planes and
// quads are their own.
const Mesh& CoarsePrimitive(MeshKind kind);

}  // namespace rd

namespace rd::json {
template <class E>
struct EnumNames;
template <>
struct EnumNames<MeshKind> {
  static constexpr std::array<std::pair<MeshKind, std::string_view>, 7> values{{
      {MeshKind::Box, "box"},
      {MeshKind::Sphere, "sphere"},
      {MeshKind::Capsule, "capsule"},
      {MeshKind::Cylinder, "cylinder"},
      {MeshKind::Plane, "plane"},
      {MeshKind::Quad, "quad"},
      {MeshKind::Custom, "custom"},
  }};
};
template <>
struct EnumNames<MeshPattern> {
  static constexpr std::array<std::pair<MeshPattern, std::string_view>, 3> values{{
      {MeshPattern::None, "none"},
      {MeshPattern::Grid, "grid"},
      {MeshPattern::Checker, "checker"},
  }};
};
}  // namespace rd::json

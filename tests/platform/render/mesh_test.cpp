#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/mesh_renderer.h"
#include "tests/support/allocation_counter.h"

namespace rd {
namespace {

// Every primitive is closed (or a flat sheet), unit sized and wound outward: each face
// normal points away from the centre, which is what back-face culling and lighting rely on.
// The coarse forms (cast into the shadow map) have the same extents with at most half the
// triangles.
TEST(MeshTest, PrimitivesAreWoundOutwardAndSizedAsTheirColliders) {
  struct Case {
    MeshKind kind;
    Vec3 halfExtent;
    bool coarse = false;
  } cases[] = {
      {MeshKind::Sphere, {0.5f, 0.5f, 0.5f}, true}, {MeshKind::Capsule, {0.5f, 1, 0.5f}, true},
      {MeshKind::Cylinder, {0.5f, 1, 0.5f}, true},
      {MeshKind::Box, {0.5f, 0.5f, 0.5f}},    {MeshKind::Sphere, {0.5f, 0.5f, 0.5f}},
      {MeshKind::Capsule, {0.5f, 1, 0.5f}},   {MeshKind::Cylinder, {0.5f, 1, 0.5f}},
      {MeshKind::Plane, {5, 0, 5}},           {MeshKind::Quad, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.coarse);
    const Mesh& m = c.coarse ? CoarsePrimitive(c.kind) : Primitive(c.kind);
    ASSERT_FALSE(m.triangles.empty());
    if (c.coarse) {
      EXPECT_LE(m.triangles.size() * 2, Primitive(c.kind).triangles.size());
    }
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    ASSERT_EQ(m.uvs.size(), m.vertices.size());
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Vec3& v : m.vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    EXPECT_NEAR(hi.x, c.halfExtent.x, 1e-4f);
    EXPECT_NEAR(hi.y, c.halfExtent.y, 1e-4f);
    EXPECT_NEAR(hi.z, c.halfExtent.z, 1e-4f);
    EXPECT_NEAR(lo.x, -c.halfExtent.x, 1e-4f);
    int inward = 0;
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
      Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], d = m.vertices[m.triangles[t + 2]];
      Vec3 face = glm::cross(d - a, b - a);
      const float edge = std::max({glm::length(b - a), glm::length(d - a), glm::length(d - b)});
      if (glm::length(face) < 1e-6f * edge * edge) continue;  // a pole's sliver
      Vec3 centre = (a + b + d) / 3.0f;
      Vec3 outward = c.kind == MeshKind::Plane ? Vec3(0, 1, 0) : c.kind == MeshKind::Quad ? Vec3(0, 0, -1) : centre;
      if (glm::dot(face, outward) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
}

TEST(MeshTest, RecalculatedNormalsOfACodeBuiltFanSkipBadIndices) {
  // A vision-cone fan on the ground, wound to face up, with one triangle naming a vertex that
  // does not exist and one vertex no triangle uses.
  Mesh fan;
  fan.vertices = {{0, 0, 0}, {-1, 0, 2}, {0, 0, 2.2f}, {1, 0, 2}, {5, 5, 5}};
  fan.triangles = {0, 2, 1, 0, 3, 2, 0, 9, 3};
  EXPECT_EQ(fan.RecalculateNormals(), 1u);
  ASSERT_EQ(fan.normals.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(fan.normals[static_cast<size_t>(i)].y, 1, 1e-5f) << i;
  EXPECT_EQ(fan.normals[4], Vec3(0, 1, 0));

  MeshRenderer mr;
  fan.normals.clear();
  mr.SetMesh(fan);
  EXPECT_EQ(mr.mesh, MeshKind::Custom);
  EXPECT_EQ(mr.drawnMesh().normals.size(), 5u);
  EXPECT_EQ(mr.meshVersion(), 1u);
  mr.mesh = MeshKind::Box;
  EXPECT_EQ(&mr.drawnMesh(), &Primitive(MeshKind::Box));
}

// A mesh rebuilt every frame (a sweeping cone) is copied into the renderer's own storage:
// once it has held the largest fan, updates allocate nothing, and only a real change bumps
// the version the drawing side uploads on.
TEST(MeshTest, UpdateMeshReusesTheRenderersStorageAndSkipsAnUnchangedMesh) {
  auto fan = [](int rays, float radius) {
    Mesh m;
    m.vertices.push_back(Vec3(0));
    for (int i = 0; i < rays; ++i) m.vertices.push_back({std::sin(0.1f * i) * radius, 0, std::cos(0.1f * i) * radius});
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(rays); ++i) m.triangles.insert(m.triangles.end(), {0, i + 1, i + 2});
    m.uvs.assign(m.vertices.size(), Vec2(0.5f));
    m.RecalculateNormals();
    return m;
  };
  const Mesh big = fan(12, 5), small = fan(7, 4), other = fan(7, 3);
  MeshRenderer mr;
  mr.UpdateMesh(big);
  EXPECT_EQ(mr.mesh, MeshKind::Custom);
  EXPECT_EQ(mr.meshVersion(), 1u);
  const Mesh* storage = &mr.drawnMesh();
  const Vec3* vertices = mr.drawnMesh().vertices.data();

  test::AllocationCounter allocations;
  mr.UpdateMesh(small);
  mr.UpdateMesh(other);
  mr.UpdateMesh(big);
  EXPECT_EQ(allocations.count(), 0u) << "an update within the storage it has allocated";
  EXPECT_EQ(&mr.drawnMesh(), storage);
  EXPECT_EQ(mr.drawnMesh().vertices.data(), vertices);
  EXPECT_EQ(mr.meshVersion(), 4u);
  EXPECT_EQ(mr.drawnMesh().vertices, big.vertices);
  EXPECT_EQ(mr.drawnMesh().triangles, big.triangles);

  mr.UpdateMesh(big);
  EXPECT_EQ(mr.meshVersion(), 4u) << "the same mesh again is no change";
  Mesh noNormals = small;
  noNormals.normals.clear();
  mr.UpdateMesh(noNormals);
  EXPECT_EQ(mr.meshVersion(), 5u);
  EXPECT_EQ(mr.drawnMesh().normals.size(), small.vertices.size()) << "normals recomputed when the mesh has none";
}

}  // namespace
}  // namespace rd

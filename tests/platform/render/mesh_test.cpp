#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/mesh_renderer.h"

namespace rd {
namespace {

// Every primitive is closed (or a flat sheet), unit sized and wound outward: each face
// normal points away from the centre, which is what back-face culling and lighting rely on.
TEST(MeshTest, PrimitivesAreWoundOutwardAndSizedAsTheirColliders) {
  struct Case {
    MeshKind kind;
    Vec3 halfExtent;
  } cases[] = {
      {MeshKind::Box, {0.5f, 0.5f, 0.5f}},    {MeshKind::Sphere, {0.5f, 0.5f, 0.5f}},
      {MeshKind::Capsule, {0.5f, 1, 0.5f}},   {MeshKind::Cylinder, {0.5f, 1, 0.5f}},
      {MeshKind::Plane, {5, 0, 5}},           {MeshKind::Quad, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const Mesh& m = Primitive(c.kind);
    ASSERT_FALSE(m.triangles.empty());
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
      if (glm::length(face) < 1e-9f) continue;  // a pole's sliver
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

}  // namespace
}  // namespace rd

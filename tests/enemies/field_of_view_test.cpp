// The vision cone: which bodies it sees, the rays and edge points of its fan, the mesh it
// builds, and a stepCount of zero reported as a scene fault.

#include "enemies/field_of_view.h"

#include "enemies/damage_player_on_fov.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "player/health.h"
#include "tests/platform/physics/physics_fixture.h"

namespace rd {
namespace {

constexpr float kRad = 3.14159265358979f / 180.0f;
constexpr int kTarget = 1;    // "Player"
constexpr int kObstacle = 6;  // "Obstacle"
// Fifty such frames make one second of game time at normal speed.
constexpr double kFrame = 0.02;

// A point on the ground plane at a heading measured from +z towards +x: 0 degrees gives (0, 0,
// length) and 90 gives (length, 0, 0).
Vec3 Heading(float degrees, float length) { return {std::sin(degrees * kRad) * length, 0, std::cos(degrees * kRad) * length}; }

class FieldOfViewTest : public testing_physics::PhysicsTest {
 protected:
  FieldOfViewTest() { TypeRegistry::Global().Register<FieldOfView>("FieldOfView"); }

  // Builds a cone at the origin with a radius of 5. The resolution is in rays per degree, so 90
  // degrees at 0.1 make 9 steps and, counting both borders, 10 rays. Tests that change a field do
  // so before the first frame, since each frame rebuilds the fan from the fields.
  FieldOfView* Cone(float yaw = 0, float angle = 90, float resolution = 0.1f) {
    SceneObject* o = Object("Cone", {0, 0, 0});
    o->transform().SetLocalRotation(FromEuler({0, yaw, 0}));
    auto* fov = o->AddComponent<FieldOfView>();
    fov->viewMeshFilter = o->AddComponent<MeshRenderer>();
    fov->viewRadius = 5;
    fov->viewAngle = angle;
    fov->meshResolution = resolution;
    fov->targetMask = MaskOf(kTarget);
    fov->obstacleMask = MaskOf(kObstacle);
    fov->edgeResolveIterations = 4;
    fov->edgeDstThreshold = 0.5f;
    return fov;
  }
  // A wall whose near face is the plane z = 1.9, from x = -9.9 to x = 0.1.
  SceneObject* Wall() {
    SceneObject* wall = Object("Wall", {-4.9f, 0, 2}, kObstacle);
    AddBox(wall, {10, 1, 0.2f});
    return wall;
  }
  Rigidbody* Target(Vec3 at) {
    SceneObject* o = Object("Target", at, kTarget);
    AddSphere(o, 0.3f);
    // The body is kinematic, so it stays where the test puts it.
    Rigidbody* body = AddBody(o, true);
    return body;
  }
};

TEST_F(FieldOfViewTest, NinetyDegreesAtOneRayPerTenDegreesCastsTenRaysAroundTheYaw) {
  FieldOfView* fov = Cone(30);
  Frames(1);
  ASSERT_EQ(fov->viewPoints().size(), 10u);
  for (int i = 0; i < 10; ++i) {
    // The fan is centred on the yaw of 30 and reaches 45 to each side: the rays run from -15 to 75
    // degrees in steps of 10.
    const Vec3 expected = Heading(30 - 45 + 10.0f * i, 5);
    EXPECT_NEAR(glm::distance(fov->viewPoints()[i], expected), 0, 1e-4) << "ray " << i;
  }
}

TEST_F(FieldOfViewTest, RaysThatAllMissDrawTheFullSectorAsAFan) {
  FieldOfView* fov = Cone(0, 90, 0.1f);
  Frames(1);
  const Mesh& mesh = fov->viewMesh;
  // The cone's own origin comes first, followed by the end of each of the 10 rays.
  ASSERT_EQ(mesh.vertices.size(), 11u);
  EXPECT_EQ(mesh.vertices[0], Vec3(0));
  for (size_t i = 1; i < mesh.vertices.size(); ++i) EXPECT_NEAR(glm::length(mesh.vertices[i]), 5, 1e-4);
  // Ten rays bound 9 triangles of 3 indices. All of them share vertex 0, and each joins two
  // neighbouring rays: 0 1 2, then 0 2 3, up to 0 9 10.
  ASSERT_EQ(mesh.triangles.size(), 27u);
  for (uint32_t t = 0; t < 9; ++t) {
    EXPECT_EQ(mesh.triangles[3 * t], 0u);
    EXPECT_EQ(mesh.triangles[3 * t + 1], t + 1u);
    EXPECT_EQ(mesh.triangles[3 * t + 2], t + 2u);
  }
  ASSERT_EQ(mesh.uvs.size(), 11u);
  // The texture spans the full diameter of 10, so the cone's origin falls in its middle and the
  // leftmost ray ends near (0.15, 0.85).
  EXPECT_EQ(mesh.uvs[0], Vec2(0.5f));
  // The leftmost ray, at -45 degrees: local (-3.54, 0, 3.54) over a span of 10.
  EXPECT_NEAR(mesh.uvs[1].x, -5 * std::sin(45 * kRad) / 10 + 0.5f, 1e-5);
  EXPECT_NEAR(mesh.uvs[1].y, 5 * std::cos(45 * kRad) / 10 + 0.5f, 1e-5);
  EXPECT_EQ(fov->viewMeshFilter->drawnMesh().vertices.size(), 11u) << "the renderer draws the fan";
}

// A sweeping cone hands the renderer a new fan every frame, into the storage the renderer
// already has: once a sweep has grown it to the largest fan, the same sweep again keeps the
// same mesh object and vertex storage, with a new version each frame it moved.
TEST_F(FieldOfViewTest, ASweepingConeUpdatesTheRenderersMeshInPlace) {
  FieldOfView* fov = Cone(0, 90, 0.1f);
  Wall();
  const MeshRenderer& drawn = *fov->viewMeshFilter;
  // Turns the cone by 3 degrees a step, from -30 to 30. The wall's edges enter and leave the fan
  // on the way, so the number of vertices may change between steps.
  auto sweep = [&](int i) {
    fov->transform().SetLocalRotation(FromEuler({0, -30.0f + 3.0f * static_cast<float>(i), 0}));
    Frames(1);
  };
  // The first sweep lets the storage grow to its largest size. The addresses are read only after
  // it, because growing a vector moves its elements.
  for (int i = 0; i <= 20; ++i) sweep(i);
  const Mesh* storage = &drawn.drawnMesh();
  const Vec3* vertices = drawn.drawnMesh().vertices.data();
  uint64_t version = drawn.meshVersion();
  // The second sweep starts by jumping from 30 back to -30, so the cone moves on each step, the
  // first included, and the version must rise each time.
  for (int i = 0; i <= 20; ++i) {
    sweep(i);
    ASSERT_EQ(&drawn.drawnMesh(), storage) << "step " << i;
    EXPECT_EQ(drawn.drawnMesh().vertices.data(), vertices) << "step " << i;
    EXPECT_GT(drawn.meshVersion(), version) << "step " << i;
    version = drawn.meshVersion();
    EXPECT_EQ(drawn.drawnMesh().vertices, fov->viewMesh.vertices);
  }
  Frames(2);
  EXPECT_EQ(drawn.meshVersion(), version) << "a cone that stands still uploads nothing";
}

// The cone is both turned and moved. Were the vertices left in world space, the last one would lie
// at heading 135 from x = 3.
TEST_F(FieldOfViewTest, MeshVerticesAreInTheConesOwnSpace) {
  FieldOfView* fov = Cone(90);
  fov->transform().SetLocalPosition({3, 0, 0});
  Frames(1);
  // Heading 90 + 45 in the world is local heading 45: the rightmost vertex.
  EXPECT_NEAR(glm::distance(fov->viewMesh.vertices.back(), Heading(45, 5)), 0, 1e-4);
}

TEST_F(FieldOfViewTest, EdgeSearchBisectsBetweenAWallHitAndAMiss) {
  Wall();
  FieldOfView* fov = Cone();
  Frames(1);
  // At the wall's face, z = 1.9, the ray at -5 degrees passes x = -0.17 and hits. The ray at 5
  // degrees passes x = 0.17, beyond the wall's end at 0.1. That end lies at about 3.01 degrees,
  // between the two.
  const ViewCastInfo hit = fov->ViewCast(-5);
  const ViewCastInfo miss = fov->ViewCast(5);
  ASSERT_TRUE(hit.hit);
  ASSERT_FALSE(miss.hit);
  // Bisections: 0 (hit), 2.5 (hit), 3.75 (miss), 3.125 (miss: the wall ends at x = 0.1).
  const EdgeInfo edge = fov->FindEdge(hit, miss);
  // The search keeps the last angle on each side: 2.5 degrees still hits and 3.125 already misses.
  // The first point therefore lies on the wall and the second at the full radius.
  EXPECT_NEAR(glm::distance(edge.pointA, Vec3(1.9f * std::tan(2.5f * kRad), 0, 1.9f)), 0, 1e-3);
  EXPECT_NEAR(glm::distance(edge.pointB, Heading(3.125f, 5)), 0, 1e-3);

  // In the fan the two edge points come between the two rays, hit side first.
  const auto& points = fov->viewPoints();
  // Ten rays plus the two edge points. Index 4 is the ray at -45 + 4 * 10 = -5, and the ray at 5
  // moves from index 5 to 7.
  ASSERT_EQ(points.size(), 12u);
  EXPECT_NEAR(points[4].z, 1.9f, 1e-3);  // the ray at -5, the fifth
  EXPECT_NEAR(glm::distance(points[5], edge.pointA), 0, 1e-4);
  EXPECT_NEAR(glm::distance(points[6], edge.pointB), 0, 1e-4);
  EXPECT_NEAR(glm::distance(points[7], Heading(5, 5)), 0, 1e-4);
}

TEST_F(FieldOfViewTest, AJumpInDistanceBetweenTwoHittingRaysIsAnEdgeToo) {
  Wall();  // near, left of x = 0.1
  AddBox(Object("FarWall", {0, 0, 3.1f}, kObstacle), {20, 1, 0.2f});  // near face at z = 3
  FieldOfView* fov = Cone();
  // Between the rays at 35 and 45 degrees the far wall's distance grows from 3.66 to 4.24. That
  // step of 0.58 would pass for an edge at the usual threshold of 0.5, and extra points would join
  // the fan.
  fov->edgeDstThreshold = 0.8f;  // above the slant of the far wall from one ray to the next
  Frames(1);
  const ViewCastInfo nearHit = fov->ViewCast(-5);
  const ViewCastInfo farHit = fov->ViewCast(5);
  ASSERT_TRUE(nearHit.hit);
  ASSERT_TRUE(farHit.hit);
  // The two rays meet the near and the far wall about 1.1 apart, over the threshold of 0.8. The
  // jump alone marks the edge here, since both rays hit.
  ASSERT_GT(farHit.dst - nearHit.dst, fov->edgeDstThreshold);
  // Bisections: 0 (near), 2.5 (near), 3.75 (far: too long), 3.125 (far: past the wall's end).
  const EdgeInfo edge = fov->FindEdge(nearHit, farHit);
  EXPECT_NEAR(glm::distance(edge.pointA, Vec3(1.9f * std::tan(2.5f * kRad), 0, 1.9f)), 0, 1e-3);
  // The far point lies on the far wall at z = 3 and not at the full radius, because the ray that
  // slips past the near wall still hits something.
  EXPECT_NEAR(glm::distance(edge.pointB, Vec3(3 * std::tan(3.125f * kRad), 0, 3)), 0, 1e-3);

  const auto& points = fov->viewPoints();
  ASSERT_EQ(points.size(), 12u) << "both edge points come between the two rays";
  EXPECT_NEAR(glm::distance(points[5], edge.pointA), 0, 1e-4);
  EXPECT_NEAR(glm::distance(points[6], edge.pointB), 0, 1e-4);
}

// With no bisection both points keep their starting value of zero. Zero stands for "no point
// found" and must not be added, or the fan would fold back to the origin.
TEST_F(FieldOfViewTest, EdgeSearchWithoutIterationsLeavesBothPointsOutOfTheFan) {
  Wall();
  FieldOfView* fov = Cone();
  fov->edgeResolveIterations = 0;
  Frames(1);
  const EdgeInfo edge = fov->FindEdge(fov->ViewCast(-5), fov->ViewCast(5));
  EXPECT_EQ(edge.pointA, Vec3(0));
  EXPECT_EQ(edge.pointB, Vec3(0));
  EXPECT_EQ(fov->viewPoints().size(), 10u);
}

TEST_F(FieldOfViewTest, SeesATargetFromTheFrameAfterItsObstacleIsGone) {
  FieldOfView* fov = Cone();
  Rigidbody* target = Target({0, 0, 4});
  SceneObject* wall = Wall();
  // The first frame does no search, so more than one is needed for the empty list to mean that the
  // wall hides the target.
  Frames(3);
  EXPECT_TRUE(fov->visibleTargets.empty());
  wall->SetActive(false);
  Frames(1);
  ASSERT_EQ(fov->visibleTargets.size(), 1u);
  EXPECT_EQ(fov->visibleTargets[0].get(), target);
}

// The wall at 4.4 is inside the view radius of 5. A sight line cast over the whole radius would
// hit it and wrongly hide the target at 3.
TEST_F(FieldOfViewTest, AnObstacleBehindTheTargetDoesNotHideIt) {
  FieldOfView* fov = Cone();
  Rigidbody* target = Target({0, 0, 3});
  SceneObject* wall = Object("WallBehind", {0, 0, 4.5f}, kObstacle);  // near face at z = 4.4
  AddBox(wall, {10, 1, 0.2f});
  Frames(2);
  ASSERT_EQ(fov->visibleTargets.size(), 1u) << "the sight line ends at the target";
  EXPECT_EQ(fov->visibleTargets[0].get(), target);
}

TEST_F(FieldOfViewTest, SeesATargetWhoseColliderIsATrigger) {
  FieldOfView* fov = Cone();
  SceneObject* o = Object("Player", {0, 0, 3}, kTarget);
  AddSphere(o, 0.5f, /*trigger=*/true);
  Rigidbody* body = AddBody(o, true);
  Frames(2);
  ASSERT_EQ(fov->visibleTargets.size(), 1u);
  EXPECT_EQ(fov->visibleTargets[0].get(), body);
}

// The cone looks 45 degrees to each side and 5 far. The last target's sphere of radius 0.3 comes
// no nearer than 5.2, so no part of it reaches into the radius.
TEST_F(FieldOfViewTest, SeesOnlyInsideItsAngleAndRadius) {
  struct Case {
    const char* what;
    Vec3 at;
    bool seen;
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 3}, true},
      {"40 degrees off", Heading(40, 3), true},
      {"50 degrees off", Heading(50, 3), false},
      {"behind", {0, 0, -3}, false},
      {"beyond the radius", {0, 0, 5.5f}, false},
  };
  FieldOfView* fov = Cone();
  std::vector<Rigidbody*> targets;
  for (const Case& c : cases) targets.push_back(Target(c.at));
  Frames(2);
  for (size_t i = 0; i < targets.size(); ++i) {
    bool seen = false;
    // Targets are matched by body, so the test does not depend on the order in which the cone
    // lists them.
    for (const auto& t : fov->visibleTargets) seen |= t.get() == targets[i];
    EXPECT_EQ(seen, cases[i].seen) << cases[i].what;
  }
}

TEST_F(FieldOfViewTest, TheSearchStartsOneFrameAfterTheFirstFrameAndResumesAfterASwitchOff) {
  FieldOfView* fov = Cone();
  Rigidbody* target = Target({0, 0, 3});
  Frames(1);
  EXPECT_TRUE(fov->visibleTargets.empty()) << "no search in the first frame";
  Frames(1);
  ASSERT_EQ(fov->visibleTargets.size(), 1u);

  fov->object().SetActive(false);
  // The target moves behind the cone while the cone is off. A search that did not resume would
  // leave the old entry in the list, and the last check would fail.
  target->object().transform().SetLocalPosition({0, 0, -3});
  fov->object().SetActive(true);
  Frames(2);
  EXPECT_TRUE(fov->visibleTargets.empty()) << "a cone switched off and on goes on searching";
}

TEST_F(FieldOfViewTest, NoRayAtAllIsReportedOnceWithTheObjectsPath) {
  log::LogCapture log;
  SceneObject* guard = Object("Guard", {0, 0, 0});
  // 90 * 0.004 = 0.36 rounds to no steps, which leaves no angle between rays to work with. The
  // cone must build no fan and report the fault once, not again on each of the three frames.
  FieldOfView* fov = Cone(0, 90, 0.004f);  // 0.36 rays round to none
  fov->object().SetParent(guard);
  Frames(3);
  EXPECT_TRUE(fov->viewPoints().empty());
  EXPECT_TRUE(fov->viewMesh.vertices.empty());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("FieldOfView on 'Guard/Cone'"), std::string::npos) << log.errors[0];
}

// Adds the damage component to a cone that sees one target with 100 health at z = 3. The cone
// fills visibleTargets, and the damage component takes its victim from there and plays the effect.
class DamagePlayerOnFovTest : public FieldOfViewTest {
 protected:
  DamagePlayerOnFovTest() {
    fov = Cone();
    target = Target({0, 0, 3});
    health = target->object().AddComponent<Health>();
    damage = fov->object().AddComponent<DamagePlayerOnFov>();
    damage->_fov = fov;
    damage->_damage = 10;
    SceneObject* vfx = Object("Sparks", {0, 0, 0}, 0, &fov->object());
    burst = vfx->AddComponent<ParticleEffect>();
    // Nested under the wired effect and not wired itself, so it shows whether children play along.
    inner = Object("Inner", {0, 0, 0}, 0, vfx)->AddComponent<ParticleEffect>();
    damage->_damageVFX = burst;
  }
  // Frames of kFrame until `seconds` of game time.
  void Until(double seconds) {
    while (world.clock().gameTime < seconds - 1e-9) world.Step(kFrame);
  }
  FieldOfView* fov = nullptr;
  Rigidbody* target = nullptr;
  Health* health = nullptr;
  DamagePlayerOnFov* damage = nullptr;
  ParticleEffect* burst = nullptr;
  ParticleEffect* inner = nullptr;
};

TEST_F(DamagePlayerOnFovTest, HurtsASeenPlayerOncePerDelayFromGameTimeOne) {
  Until(0.98);
  EXPECT_EQ(health->HP(), 100) << "no damage before game time 1";
  Until(1.02);
  EXPECT_EQ(health->HP(), 90);
  EXPECT_TRUE(burst->isPlaying());
  EXPECT_TRUE(inner->isPlaying()) << "the effect plays with its children";
  // The first hit falls at game time 1 and the next is due at 2, so nothing may change at 1.9. By
  // 3.05 the hits at 2 and 3 have brought the health to 70.
  Until(1.9);
  EXPECT_EQ(health->HP(), 90);
  Until(3.05);
  EXPECT_EQ(health->HP(), 70) << "one damage per second of game time";
}

TEST_F(DamagePlayerOnFovTest, AHitIsTakenExactlyWhenTheDelayEnds) {
  // Quarter-second frames land on game times 1 and 2 exactly.
  for (int i = 0; i < 3; ++i) world.Step(0.25);
  EXPECT_EQ(health->HP(), 100);
  world.Step(0.25);
  ASSERT_EQ(world.clock().gameTime, 1.0);
  EXPECT_EQ(health->HP(), 90) << "at game time 1, 0 + 1 has come";
  for (int i = 0; i < 4; ++i) world.Step(0.25);
  ASSERT_EQ(world.clock().gameTime, 2.0);
  EXPECT_EQ(health->HP(), 80) << "at game time 2, one delay after the first hit";
}

TEST_F(DamagePlayerOnFovTest, OnlyTheFirstBodySeenIsHurt) {
  Rigidbody* second = Target(Heading(20, 3));
  Health* secondHealth = second->object().AddComponent<Health>();
  Until(1.02);
  ASSERT_EQ(fov->visibleTargets.size(), 2u);
  // The victim is the first entry of the list, so the checks on health mean something only once
  // this order is certain.
  ASSERT_EQ(fov->visibleTargets[0].get(), target);
  EXPECT_EQ(health->HP(), 90);
  EXPECT_EQ(secondHealth->HP(), 100);
}

TEST_F(DamagePlayerOnFovTest, SlowMotionStretchesTheDelay) {
  Until(1.02);
  world.clock().timeScale = 0.25f;
  // Game time gets from about 1.02 to 1.77, short of the next hit at about 2. A delay counted in
  // real time would have let further hits through.
  for (int i = 0; i < 150; ++i) world.Step(kFrame);  // 3 s of real time, 0.75 of game time
  EXPECT_EQ(health->HP(), 90);
}

TEST_F(DamagePlayerOnFovTest, ADeadPlayerIsNotHurtAgain) {
  int deaths = 0;
  Connection died = health->OnDie.Subscribe([&](SceneObject&) { ++deaths; });
  // The first hit at game time 1 takes all 100 health. Running on past 4 leaves room for three
  // more delays, none of which may bring a second death.
  damage->_damage = 100;
  Until(4.05);
  EXPECT_EQ(deaths, 1) << "no second death, no second loss";
  EXPECT_EQ(health->HP(), 0);
}

TEST_F(DamagePlayerOnFovTest, AnUnseenPlayerIsNotHurt) {
  // The target goes behind the cone before the first frame, so it is never seen, and two delays
  // pass without damage.
  target->object().transform().SetLocalPosition({0, 0, -3});
  Until(2.05);
  EXPECT_EQ(health->HP(), 100);
}

TEST_F(FieldOfViewTest, TheFanTurnsRedWhileItSeesATargetAndCalmsWhenItNoLongerDoes) {
  FieldOfView* fov = Cone();
  MeshRenderer& fan = *fov->viewMeshFilter;
  const Color calm{1, 0.85f, 0.2f, 0.35f};
  // Set before the first frame. The fan must return to exactly this colour at the end, so the cone
  // has to keep the renderer's own colour and not a fixed one.
  fan.color = calm;
  Rigidbody* target = Target({0, 0, 4});
  SceneObject* wall = Wall();
  Frames(3);
  EXPECT_EQ(fan.color, calm) << "the target hides behind the wall";
  wall->SetActive(false);
  Frames(1);
  ASSERT_FALSE(fov->visibleTargets.empty());
  EXPECT_EQ(fan.color, fov->seeingColor);
  // Switching the target off takes it out of the search, and one frame is enough for the colour to
  // follow.
  target->object().SetActive(false);
  Frames(1);
  EXPECT_EQ(fan.color, calm) << "gone from the cone";
}

}  // namespace
}  // namespace rd

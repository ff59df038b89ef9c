/*
 * Checks raycasts, sphere overlaps and closest points against small scenes whose distances can be
 * worked out by hand. The first fixture lays three boxes along +x, and its tests query them under
 * different layer masks, trigger rules, lengths and buffer sizes, comparing hits by collider
 * pointer. Other tests change the scene and query again, to pin down which changes show at once
 * and which go through a sync or a step. The closest point cases first find their collider with an
 * overlap query, then hold the physics world's answer and the collider's own to the same point.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <algorithm>
#include <vector>

#include "platform/core/scene_object.h"
#include "physics_fixture.h"
#include "tests/support/allocation_counter.h"

namespace rd::testing_physics {
namespace {

const int kObstacle = *LayerTable::Default().Find("Obstacle");
const int kEnemy = *LayerTable::Default().Find("Enemy");

// Along +x from the origin: a solid obstacle box at x = 2, an enemy trigger at x = 4 and a
// solid enemy box with a kinematic body at x = 6, each one unit wide.
class QueryTest : public PhysicsTest {
 protected:
  // The faces towards the origin lie at x = 1.5, 3.5 and 5.5, half a unit before each centre; the
  // distances expected in the tests come from these. Only the last box has a body, so a hit on it
  // can be told apart by its rigidbody.
  void SetUp() override {
    near = AddBox(Object("near", {2, 0, 0}, kObstacle), {1, 1, 1});
    trigger = AddBox(Object("trigger", {4, 0, 0}, kEnemy), {1, 1, 1}, true);
    SceneObject* farObject = Object("far", {6, 0, 0}, kEnemy);
    farBody = AddBody(farObject, true);
    far = AddBox(farObject, {1, 1, 1});
  }
  BoxCollider* near = nullptr;
  BoxCollider* trigger = nullptr;
  BoxCollider* far = nullptr;
  Rigidbody* farBody = nullptr;
};

struct RayCase {
  const char* name;
  Vec3 origin;
  Vec3 direction;
  LayerMask mask;
  QueryTriggers triggers;
  float maxDistance;
  int expected;  // 0 none, 1 near, 2 trigger, 3 far
  float distance;
};
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

// Must stay below kEnemy: constants in one file are initialised from top to bottom, and a mask
// built earlier would be made from a zero.
const LayerMask kEnemyMask = MaskOf(kEnemy);

class RaycastTest : public QueryTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastTest, FirstHitFollowsMaskAndTriggerRule) {
  const RayCase& c = GetParam();
  Collider* expected[] = {nullptr, near, trigger, far};
  RaycastHit hit;
  bool found = physics.Raycast(c.origin, c.direction, c.maxDistance, c.mask, hit, c.triggers);
  RaycastHit buffer[4];
  int n = physics.RaycastNonAlloc(c.origin, c.direction, c.maxDistance, buffer, 4, c.mask, c.triggers);
  // Leaving here also keeps the zero direction away from the normalize below, which would divide
  // by a zero length.
  if (c.expected == 0) {
    EXPECT_FALSE(found);
    EXPECT_EQ(n, 0);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.collider.get(), expected[c.expected]);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  // The point must lie on the ray at the expected distance. For {7, 0, 0} the unit direction times
  // 1.5 gives x = 1.5, while the raw vector would give 10.5.
  EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
  ASSERT_GE(n, 1);
  EXPECT_EQ(buffer[0].collider.get(), hit.collider.get());
  EXPECT_NEAR(buffer[0].distance, hit.distance, 1e-3f);
}

// The distance is the struck face minus the start: 5.5 for the far box from the origin, 3.5 from x
// = 2, where the box around the start is not reported. TooShort ends at 1.4, just before the face
// at 1.5. An empty mask or a zero direction must give no hit.
INSTANTIATE_TEST_SUITE_P(
    Physics, RaycastTest,
    ::testing::Values(RayCase{"NearestOfAll", {0, 0, 0}, {1, 0, 0}, kAllLayers, QueryTriggers::Ignore, 100, 1, 1.5f},
                      RayCase{"UnnormalisedDirection", {0, 0, 0}, {7, 0, 0}, kAllLayers, QueryTriggers::Ignore, 100, 1,
                              1.5f},
                      RayCase{"MaskSkipsLayerAndTrigger", {0, 0, 0}, {1, 0, 0}, kEnemyMask, QueryTriggers::Ignore, 100,
                              3, 5.5f},
                      RayCase{"TriggersWhenAsked", {0, 0, 0}, {1, 0, 0}, kEnemyMask, QueryTriggers::Collide, 100, 2,
                              3.5f},
                      RayCase{"EmptyMask", {0, 0, 0}, {1, 0, 0}, 0, QueryTriggers::Collide, 100, 0, 0},
                      RayCase{"TooShort", {0, 0, 0}, {1, 0, 0}, kAllLayers, QueryTriggers::Ignore, 1.4f, 0, 0},
                      RayCase{"StartsInsideAndLeavesIt", {2, 0, 0}, {1, 0, 0}, kAllLayers, QueryTriggers::Ignore, 100,
                              3, 3.5f},
                      RayCase{"PointsAway", {0, 0, 0}, {-1, 0, 0}, kAllLayers, QueryTriggers::Collide, 100, 0, 0},
                      RayCase{"ZeroDirection", {0, 0, 0}, {0, 0, 0}, kAllLayers, QueryTriggers::Collide, 100, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, HitCarriesTheBodyAndTransform) {
  RaycastHit hit;
  // No trigger rule is passed, and the enemy trigger at x = 4 is nearer than the far box, so this
  // also pins the default to ignoring triggers.
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 100, kEnemyMask, hit));
  EXPECT_EQ(hit.rigidbody.get(), farBody);
  EXPECT_EQ(hit.transform(), &far->transform());
  // hit still holds farBody from the first ray. The near box has no body, so the query has to
  // clear the field, not just leave it alone.
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 100, kAllLayers, hit));
  EXPECT_FALSE(hit.rigidbody);
}

TEST_F(QueryTest, NonAllocKeepsTheNearestHitsInOrderWithoutAllocating) {
  RaycastHit buffer[4];
  ASSERT_EQ(physics.RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, 100, buffer, 4, kAllLayers, QueryTriggers::Collide), 3);
  EXPECT_EQ(buffer[0].collider.get(), near);
  EXPECT_EQ(buffer[1].collider.get(), trigger);
  EXPECT_EQ(buffer[2].collider.get(), far);
  EXPECT_NEAR(buffer[2].distance, 5.5f, 1e-3f);

  // With room for two of the three hits, the farthest must be the one dropped, and the count is
  // what was written, not what was found.
  RaycastHit two[2];
  ASSERT_EQ(physics.RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, 100, two, 2, kAllLayers, QueryTriggers::Collide), 2);
  EXPECT_EQ(two[0].collider.get(), near);
  EXPECT_EQ(two[1].collider.get(), trigger);

  Collider* overlaps[4];
  int hits = 0, found = 0;
  size_t allocations = 0;
  {
    // The counter lives only around the queries, and its count is copied out before the checks, so
    // that nothing the checks allocate can be charged to them.
    const test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) {
      hits += physics.RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, 100, buffer, 4, kAllLayers, QueryTriggers::Collide);
      // The sphere spans x = 1.8 to 6.2 and so reaches all three boxes: 3 results in each of 100
      // rounds make the 300 expected below.
      found += physics.OverlapSphereNonAlloc({4, 0, 0}, 2.2f, overlaps, 4, kAllLayers, QueryTriggers::Collide);
    }
    allocations = counter.count();
  }
  EXPECT_EQ(hits, 300);
  EXPECT_EQ(found, 300);
  EXPECT_EQ(allocations, 0u);

  // Whatever the caller's buffer holds: a large one once needed a side array on the heap.
  for (int capacity : {1, 64, 65, 500}) {
    SCOPED_TRACE(capacity);
    std::vector<RaycastHit> large(static_cast<size_t>(capacity));
    const test::AllocationCounter counter;
    const int n = physics.RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, 100, large.data(), capacity, kAllLayers,
                                          QueryTriggers::Collide);
    const size_t allocations = counter.count();
    EXPECT_EQ(n, std::min(capacity, 3));
    EXPECT_EQ(allocations, 0u);
  }
}

// The body sits on the parent, which has no collider, and each child brings its own shape and
// layer. A mask can therefore pick out one part of a body.
TEST_F(PhysicsTest, CompoundBodyChildrenAreHitByTheirOwnLayers) {
  SceneObject* enemy = Object("enemy", {0, 0, 5});
  Rigidbody* body = AddBody(enemy, true);
  SceneObject* head = Object("head", {0, 1, 0}, kEnemy, enemy);
  SphereCollider* headSphere = AddSphere(head, 0.3f);
  SceneObject* torso = Object("torso", {0, 0, 0}, kObstacle, enemy);
  BoxCollider* torsoBox = AddBox(torso, {0.5f, 0.5f, 0.5f});

  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 1, 0}, {0, 0, 1}, 10, kEnemyMask, hit));
  EXPECT_EQ(hit.collider.get(), headSphere);
  EXPECT_EQ(hit.rigidbody.get(), body);
  EXPECT_EQ(hit.transform(), &head->transform());
  // The head's centre is at world (0, 1, 5), the parent's position plus its own, so the ray meets
  // it at 5 - 0.3 = 4.7.
  EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 10, kEnemyMask, hit));
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 10, MaskOf(kObstacle), hit));
  EXPECT_EQ(hit.collider.get(), torsoBox);

  std::vector<Collider*> out;
  physics.OverlapSphere({0, 1, 5}, 0.1f, kAllLayers, out);
  EXPECT_EQ(out, (std::vector<Collider*>{headSphere}));
}

TEST_F(QueryTest, OverlapSphereTestsTheShapesExactly) {
  std::vector<Collider*> out{far};  // replaced, not appended to
  // A radius of 3.6 reaches the faces at 1.5 and 3.5 but not 5.5, so the trigger comes in only
  // when triggers are asked for. Comparing whole vectors checks the order of the results too.
  physics.OverlapSphere({0, 0, 0}, 3.6f, kAllLayers, out);
  EXPECT_EQ(out, (std::vector<Collider*>{near}));
  physics.OverlapSphere({0, 0, 0}, 3.6f, kAllLayers, out, QueryTriggers::Collide);
  EXPECT_EQ(out, (std::vector<Collider*>{near, trigger}));
  physics.OverlapSphere({0, 0, 0}, 10, kEnemyMask, out, QueryTriggers::Collide);
  EXPECT_EQ(out, (std::vector<Collider*>{trigger, far}));
  // Touching counts.
  physics.OverlapSphere({3, 0, 0}, 0.5f, kAllLayers, out);
  EXPECT_EQ(out, (std::vector<Collider*>{near}));
  // Near the box's corner: the bounding boxes meet, the shapes do not (0.173 apart).
  physics.OverlapSphere({2.6f, 0.6f, 0.6f}, 0.15f, kAllLayers, out);
  EXPECT_TRUE(out.empty());
  physics.OverlapSphere({2.6f, 0.6f, 0.6f}, 0.2f, kAllLayers, out);
  EXPECT_EQ(out, (std::vector<Collider*>{near}));

  Collider* one[1];
  EXPECT_EQ(physics.OverlapSphereNonAlloc({0, 0, 0}, 10, one, 1, kAllLayers, QueryTriggers::Collide), 1);
}

TEST_F(QueryTest, QueriesSeeWhatTakesPartAtItsSyncedPose) {
  SceneObject* late = Object("late", {0, 0, -3});
  BoxCollider* box = AddBox(late, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, -1}, 10, kAllLayers, hit)) << "added this frame, before any step";
  EXPECT_EQ(hit.collider.get(), box);

  box->set_enabled(false);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, -1}, 10, kAllLayers, hit));
  box->set_enabled(true);
  late->SetActive(false);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, -1}, 10, kAllLayers, hit));
  late->SetActive(true);

  late->transform().SetLocalPosition({0, 10, -3});
  physics.SyncTransforms();
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, -1}, 10, kAllLayers, hit));
  late->transform().SetLocalPosition({0, 0, -3});
  Frames(1);
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, -1}, 10, kAllLayers, hit));

  // A depth of 3 brings the face from z = -2.5 to -1.5, and the query sees it with no step or sync
  // in between.
  box->set_size({1, 1, 3});
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, -1}, 10, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
}

// ---------------------------------------------------------------- closest point

struct ClosestCase {
  const char* name;
  Vec3 point;
  Vec3 expected;
};
void PrintTo(const ClosestCase& c, std::ostream* os) { *os << c.name; }

class ClosestPointTest : public PhysicsTest, public ::testing::WithParamInterface<ClosestCase> {
 protected:
  // The objects stand far enough apart that the 2.5 search sphere around each case's point meets a
  // single collider, which the test relies on.
  void SetUp() override {
    SceneObject* scaled = Object("scaled", {0, 0, 10});
    scaled->transform().SetLocalScale(Vec3(2));
    AddBox(scaled, {1, 1, 1});
    SceneObject* turned = Object("turned", {10, 0, 0});
    // The quarter turn about the up axis lays the 2-unit side along z, so the half sizes become
    // 0.5 in x and 1 in z.
    turned->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.f), kUp));
    AddBox(turned, {2, 1, 1});
    SceneObject* ball = Object("ball", {-10, 0, 0});
    // A sphere stays a sphere under uneven scale and takes the largest factor: 0.5 * 3 = 1.5.
    ball->transform().SetLocalScale({1, 3, 2});
    AddSphere(ball, 0.5f);
    SceneObject* pill = Object("pill", {0, 5, 0});
    auto* capsule = pill->AddComponent<CapsuleCollider>();
    capsule->set_radius(0.5f);
    // The height counts the round ends: the pill reaches 1.5 each way along x, with its straight
    // part from -1 to 1.
    capsule->set_height(3);
    capsule->set_direction(CapsuleDirection::X);
    SceneObject* offset = Object("offset", {20, 0, 0});
    AddBox(offset, {1, 1, 1})->set_center({0, 1, 0});
  }
};

TEST_P(ClosestPointTest, NearestPointOfTheNearestShape) {
  const ClosestCase& c = GetParam();
  std::vector<Collider*> all;
  physics.OverlapSphere(c.point, 2.5f, kAllLayers, all);
  ASSERT_EQ(all.size(), 1u);
  Vec3 q = physics.ClosestPoint(*all[0], c.point);
  EXPECT_NEAR(glm::length(q - c.expected), 0, 1e-3f) << q.x << "," << q.y << "," << q.z;
  // The same answer from the transform alone, for a collider that does not take part.
  all[0]->object().SetActive(false);
  Vec3 r = all[0]->ClosestPoint(c.point);
  EXPECT_NEAR(glm::length(r - c.expected), 0, 1e-3f);
}

// A point inside a shape comes back unchanged. CapsuleSide lies above the straight part, so its
// answer keeps x = 0.5 and only drops to y = 5 + 0.5. The offset box spans y = 0.5 to 1.5 around
// its moved centre.
INSTANTIATE_TEST_SUITE_P(Physics, ClosestPointTest,
                         ::testing::Values(ClosestCase{"ScaledBoxFace", {0, 0, 13}, {0, 0, 11}},
                                           ClosestCase{"InsideIsItself", {0.5f, 0.2f, 10}, {0.5f, 0.2f, 10}},
                                           ClosestCase{"ScaledBoxCorner", {2, 2, 12}, {1, 1, 11}},
                                           ClosestCase{"TurnedBoxLongSide", {10, 0, 3}, {10, 0, 1}},
                                           ClosestCase{"TurnedBoxShortSide", {12, 0, 0}, {10.5f, 0, 0}},
                                           ClosestCase{"SphereTakesLargestScale", {-10, 3.5f, 0}, {-10, 1.5f, 0}},
                                           ClosestCase{"CapsuleEnd", {3, 5, 0}, {1.5f, 5, 0}},
                                           ClosestCase{"CapsuleSide", {0.5f, 7, 0}, {0.5f, 5.5f, 0}},
                                           ClosestCase{"CentreOffset", {20, 3, 0}, {20, 1.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rd::testing_physics

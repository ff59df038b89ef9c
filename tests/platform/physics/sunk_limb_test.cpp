// An animated limb sunk into static ground: the narrow phase may be skipped while the two
// clearly overlap, so what must hold is that no report changes. Leaving and coming back is
// a new touch; a body that wants continuing static contacts gets them, with points that
// follow the limb.

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/scene_object.h"
#include "tests/platform/physics/physics_fixture.h"

namespace rd::testing_physics {
namespace {

struct Report {
  bool continuing;
  Vec3 point;
};

class SunkLimbTest : public PhysicsTest {
 protected:
  std::vector<Report> reports;
  Connection listening;
  SceneObject* limb = nullptr;
  Rigidbody* body = nullptr;

  // A kinematic capsule standing upright, its lower end `sunk` metres into a static floor
  // (a sphere when `sphere`).
  void Limb(float sunk, bool continuing, bool sphere = false) {
    Floor();
    limb = Object("limb", {0, 0.3f - sunk, 0});
    body = AddBody(limb, true);
    body->continuingStaticContacts = continuing;
    if (sphere) {
      AddSphere(limb, 0.3f);
    } else {
      auto* c = limb->AddComponent<CapsuleCollider>();
      c->set_radius(0.1f);
      c->set_height(0.6f);
    }
    listening = body->OnContactStep.Subscribe(
        [this](const Collision& c, bool cont) { reports.push_back({cont, c.contactCount > 0 ? c.points[0].point : Vec3(0)}); });
  }
  int Fresh() const {
    int n = 0;
    for (const Report& r : reports) n += !r.continuing;
    return n;
  }
};

class SunkShapeTest : public SunkLimbTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SunkShapeTest, LeavingTheGroundAndComingBackIsANewTouchEachTime) {
  Limb(0.15f, false, GetParam());
  Frames(10);
  EXPECT_EQ(Fresh(), 1) << "one touch";
  auto at = [&](float y) {
    limb->transform().SetLocalPosition({0, y, 0});
    Frames(3);
  };
  // Lifted in one step to 3 cm above the ground (still near enough to stay paired), then
  // sunk back: a new touch each time.
  for (int trip = 0; trip < 3; ++trip) {
    at(0.33f);
    at(0.15f);
  }
  EXPECT_EQ(Fresh(), 4) << "each return is a new touch";
  // Coming down to hover 4 mm above (near enough for contact points, not touching), then
  // sunk in one step.
  at(0.33f);
  at(0.304f);
  EXPECT_EQ(Fresh(), 4) << "hovering is not touching";
  at(0.15f);
  EXPECT_EQ(Fresh(), 5) << "sinking in from a hover is a touch";
  // Drawn slowly out of the ground, then slowly back in: one more touch, nothing else.
  for (int i = 0; i <= 40; ++i) {
    limb->transform().SetLocalPosition({0, 0.15f + 0.01f * static_cast<float>(i), 0});
    Frames(1);
  }
  for (int i = 40; i >= 0; --i) {
    limb->transform().SetLocalPosition({0, 0.15f + 0.01f * static_cast<float>(i), 0});
    Frames(1);
  }
  EXPECT_EQ(Fresh(), 6);
}
INSTANTIATE_TEST_SUITE_P(Physics, SunkShapeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Sphere" : "Capsule"; });

TEST_F(SunkLimbTest, ContinuingStaticContactsFollowTheLimb) {
  Limb(0.15f, true);
  Frames(2);
  for (int i = 1; i <= 10; ++i) {
    limb->transform().SetLocalPosition({0.1f * static_cast<float>(i), 0.15f, 0});
    Frames(1);
  }
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(reports.back().continuing);
  EXPECT_NEAR(reports.back().point.x, 1.0f, 0.11f) << "the point is where the limb is now";
}

}  // namespace
}  // namespace rd::testing_physics

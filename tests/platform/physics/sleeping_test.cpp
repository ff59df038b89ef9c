// When dynamic bodies stop costing a step: at rest (by where they stay, not how fast they
// tremble), and once fallen far below the world; and that anything done to them from code
// brings them back.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/physics/joint.h"
#include "tests/platform/physics/physics_fixture.h"

namespace rd::testing_physics {
namespace {

class SleepingTest : public PhysicsTest {
 protected:
  // A floating body, no gravity: it goes wherever its velocity takes it.
  Rigidbody* Floating(Vec3 at) {
    SceneObject* o = Object("floating", at);
    AddBox(o, {0.5f, 0.5f, 0.5f});
    Rigidbody* b = AddBody(o, false);
    b->set_useGravity(false);
    return b;
  }
  // A box joined to `to` by a joint at its own centre: a rigid rod to wherever `to` is.
  Rigidbody* Hanging(Vec3 at, Rigidbody& to) {
    SceneObject* o = Object("hanging", at);
    AddBox(o, {0.3f, 0.3f, 0.3f});
    Rigidbody* b = AddBody(o, false);
    auto* joint = o->AddComponent<Joint>();
    joint->connectedBody = Ref<Rigidbody>(&to);
    joint->swing1Limit = joint->swing2Limit = 60;
    joint->FixFrames();  // fixed on activation, before the body to hang from was known
    return b;
  }
};

TEST_F(SleepingTest, ABodyThatStaysWhereItIsSleepsWithinASecond) {
  // Far sooner than the two seconds below the speed thresholds a body needs otherwise.
  Floor();
  SceneObject* o = Object("box", {0, 0.25f, 0});
  AddBox(o, {0.5f, 0.5f, 0.5f});
  Rigidbody* body = AddBody(o, false);
  Frames(50);
  EXPECT_TRUE(body->IsSleeping());
}

TEST_F(SleepingTest, APushFromCodeIsNotLostToARestingBody) {
  // Each of these reaches a body that has stayed still for a while; the body must then go
  // the whole way, not be put to sleep after its first centimetre.
  struct Push {
    const char* name;
    void (*apply)(Rigidbody&);
  };
  const Push pushes[] = {
      {"velocity", [](Rigidbody& b) { b.set_velocity({0.5f, 0, 0}); }},
      {"impulse", [](Rigidbody& b) { b.AddForce({0.5f, 0, 0}, ForceMode::Impulse); }},
      {"velocity change", [](Rigidbody& b) { b.AddForce({0.5f, 0, 0}, ForceMode::VelocityChange); }},
  };
  // At every moment around its coming to rest: still awake, about to sleep, asleep.
  float z = 0;
  for (const Push& p : pushes)
    for (int wait = 20; wait <= 32; wait += 2) {
      SCOPED_TRACE(::testing::Message() << p.name << " after " << wait << " steps");
      Rigidbody* body = Floating({0, 5, z += 3});
      Frames(wait);
      const float from = body->transform().position().x;
      p.apply(*body);
      Frames(50);
      EXPECT_NEAR(body->transform().position().x - from, 0.5f, 0.03f);
    }
}

TEST_F(SleepingTest, ASleepingBodyIsWokenAndMovedByAHit) {
  Floor();
  SceneObject* o = Object("box", {0, 0.25f, 0});
  AddBox(o, {0.5f, 0.5f, 0.5f});
  Rigidbody* body = AddBody(o, false);
  Frames(50);
  ASSERT_TRUE(body->IsSleeping());
  SceneObject* ball = Object("ball", {-3, 0.25f, 0});
  AddSphere(ball, 0.25f);
  AddBody(ball, false, 5)->set_velocity({6, 0, 0});
  Frames(40);
  EXPECT_GT(o->transform().position().x, 0.1f) << "the hit should have moved the box";
}

TEST_F(SleepingTest, ABodyFallenFarBelowTheWorldIsLeftBehindUntilMovedFromCode) {
  Floor();
  Rigidbody* faller = Floating({0, -5, 0});
  faller->set_useGravity(true);
  Frames(300);  // 6 s: about 180 m down
  const float left = faller->transform().position().y;
  EXPECT_LT(left, -physics.fallLimit() - 1);
  EXPECT_GT(left, -physics.fallLimit() - 1 - 30) << "left behind soon after passing the limit";
  Frames(50);
  EXPECT_EQ(faller->transform().position().y, left) << "no longer simulated";

  // Taken back in by a teleport or a velocity.
  faller->set_position({0, 10, 0});
  Frames(1);
  EXPECT_LT(faller->transform().position().y, 10);
  Frames(300);
  const float again = faller->transform().position().y;
  faller->set_velocity({0, 20, 0});
  Frames(5);
  EXPECT_GT(faller->transform().position().y, again);
}

TEST_F(SleepingTest, JointedBodiesAreLeftBehindTogetherOrNotAtAll) {
  physics.set_fallLimit(20);
  Floor();
  // Held from the ground by a rod through a jointed body, a weight 30 m down swings from
  // the side: it is below the limit, but the body it hangs from is not.
  SceneObject* post = Object("post", {0, 1, 0});
  AddBox(post, {0.2f, 0.2f, 0.2f});
  Rigidbody* postBody = AddBody(post, true);
  Rigidbody* link = Hanging({0, 0.5f, 0}, *postBody);
  Rigidbody* weight = Hanging({8, -29, 0}, *link);
  Frames(60);
  const Vec3 swinging = weight->transform().position();
  Frames(60);
  EXPECT_GT(glm::distance(weight->transform().position(), swinging), 0.5f) << "still simulated";

  // Two joined bodies falling together are left behind together, the rod between them kept.
  Rigidbody* first = Floating({10, -5, 0});
  first->set_useGravity(true);
  Rigidbody* second = Hanging({10.5f, -5, 0}, *first);
  Frames(200);
  const Vec3 a = first->transform().position();
  const Vec3 b = second->transform().position();
  EXPECT_LT(std::max(a.y, b.y), -21);
  Frames(50);
  EXPECT_EQ(first->transform().position(), a);
  EXPECT_EQ(second->transform().position(), b);
  EXPECT_NEAR(glm::distance(a, b), 0.5f, 0.05f);
}

TEST_F(SleepingTest, NothingIsLeftBehindInAWorldWithoutGround) {
  // With nothing to fall below, no depth is "below the world".
  Rigidbody* faller = Floating({0, 0, 0});
  faller->set_useGravity(true);
  Frames(300);
  const float y = faller->transform().position().y;
  Frames(5);
  EXPECT_LT(faller->transform().position().y, y);
}

}  // namespace
}  // namespace rd::testing_physics

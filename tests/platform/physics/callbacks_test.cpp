/*
 * Tests which trigger and contact callbacks the physics world delivers, to whom and how often.
 * Each test builds a small scene with the fixture's helpers, advances it with Frames, and then
 * reads what the CallbackProbe components recorded. Entries are counted per pass, so the tests
 * move bodies in, out and back, and also switch colliders off or filter pairs. Changes to the
 * scene are followed by at least one frame before the result is checked, because callbacks come
 * from stepping the world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <ostream>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/log/log.h"
#include "platform/tween/tween_system.h"
#include "physics_fixture.h"

namespace rd::testing_physics {
namespace {

// The result of Find is dereferenced without a check, so both names have to be in the default
// layer table.
const int kPlayer = *LayerTable::Default().Find("Player");
const int kTrap = *LayerTable::Default().Find("Trap");

// ---------------------------------------------------------------- trigger entries

enum class Drive { MovePosition, Transform };

struct PassCase {
  // Becomes part of the test's name, where GoogleTest allows only letters, digits and underscores
  // and requires each name to be unique.
  const char* name;
  bool kinematicTrigger;  // the trigger carries a kinematic body; otherwise it is static
  Drive drive;
  float step;       // distance moved per physics step
  float thickness;  // of the trigger along the path
};

// GoogleTest finds this through the parameter's namespace and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class TriggerPassTest : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

// A kinematic sphere of radius 0.25 shuttles along x from -3.5 to 3.5 and back through a
// trigger at the origin: one entry per pass, reported to both sides.
TEST_P(TriggerPassTest, EachPassEntersOnce) {
  const PassCase& p = GetParam();
  SceneObject* trap = Object("trap", {0, 0, 0}, kTrap);
  // Without a body the box is a static trigger. The same counts are expected either way.
  if (p.kinematicTrigger) AddBody(trap, true);
  BoxCollider* trigger = AddBox(trap, {p.thickness, 2, 2}, true);
  auto* trapProbe = trap->AddComponent<CallbackProbe>();

  SceneObject* player = Object("player", {-3.5f, 0, 0}, kPlayer);
  Rigidbody* body = AddBody(player, true);
  SphereCollider* sphere = AddSphere(player, 0.25f);
  auto* playerProbe = player->AddComponent<CallbackProbe>();

  // Moves the player by one of the two routes and runs a frame at once, so each position of the
  // path is simulated separately.
  auto moveTo = [&](float x) {
    if (p.drive == Drive::MovePosition)
      body->MovePosition({x, 0, 0});
    else
      player->transform().SetLocalPosition({x, 0, 0});
    Frames(1);
  };
  std::vector<float> path;
  // Repeated addition of 0.1f drifts, and the small margin keeps the last position from being
  // dropped. With a step of 1 the sphere stops at -0.5 and 0.5 around the origin and reaches no
  // nearer than 0.25, while the thin trigger extends only 0.025 from it. No resting position
  // overlaps, so the entry has to come from the movement between them.
  for (float x = -3.5f; x <= 3.5f + 1e-4f; x += p.step) path.push_back(x);

  // Lets the world take in the new objects at the starting position before the first move.
  Frames(1);
  for (float x : path) moveTo(x);
  EXPECT_EQ(trapProbe->TriggersFrom(sphere), 1);
  EXPECT_EQ(playerProbe->TriggersFrom(trigger), 1);
  EXPECT_NEAR(player->transform().position().x, path.back(), 1e-4f);  // the move reached the transform

  // The way back starts at the position already reached, outside the trigger, so the second entry
  // comes from passing through it again.
  for (auto it = path.rbegin(); it != path.rend(); ++it) moveTo(*it);
  EXPECT_EQ(trapProbe->TriggersFrom(sphere), 2);
  EXPECT_EQ(playerProbe->TriggersFrom(trigger), 2);
  // The total equals the count for this sphere, so nothing else entered, and a trigger must not
  // produce contacts as well.
  EXPECT_EQ(trapProbe->triggers.size(), 2u);
  EXPECT_TRUE(trapProbe->contacts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerPassTest,
    ::testing::Values(PassCase{"StaticTriggerMovePosition", false, Drive::MovePosition, 0.1f, 1},
                      PassCase{"KinematicTriggerMovePosition", true, Drive::MovePosition, 0.1f, 1},
                      PassCase{"StaticTriggerTransform", false, Drive::Transform, 0.1f, 1},
                      PassCase{"KinematicTriggerTransform", true, Drive::Transform, 0.1f, 1},
                      // Steps longer than the sphere: only the sweep of the move sees the trigger.
                      PassCase{"ThinStaticTriggerFastMove", false, Drive::MovePosition, 1.0f, 0.05f},
                      PassCase{"ThinKinematicTriggerFastMove", true, Drive::MovePosition, 1.0f, 0.05f}),
    [](const auto& info) { return std::string(info.param.name); });

// The launched player is a kinematic body moved by a physics-step tween.
TEST_F(PhysicsTest, TweenedKinematicBodyEntersStaticAndKinematicTriggersOncePerPass) {
  SceneObject* still = Object("still", {-1, 0, 0}, kTrap);
  AddBox(still, {0.5f, 2, 2}, true);
  auto* stillProbe = still->AddComponent<CallbackProbe>();
  SceneObject* carried = Object("carried", {1, 0, 0}, kTrap);
  AddBody(carried, true);
  AddBox(carried, {0.5f, 2, 2}, true);
  auto* carriedProbe = carried->AddComponent<CallbackProbe>();
  SceneObject* player = Object("player", {-3, 0, 0}, kPlayer);
  Rigidbody* body = AddBody(player, true);
  AddSphere(player, 0.25f);

  TweenSystem& tweens = Tweens(world);
  // The tween advances with the physics steps. Thirty frames have to cover its half second, which
  // the position check below confirms before the entries are counted.
  tweens.MoveBody(*body, {3, 0, 0}, 0.5f).SetUpdate(UpdateOn::Physics).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(player->transform().position().x, 3, 1e-4f);
  EXPECT_EQ(stillProbe->triggers.size(), 1u);
  EXPECT_EQ(carriedProbe->triggers.size(), 1u);

  tweens.MoveBody(*body, {-3, 0, 0}, 0.5f).SetUpdate(UpdateOn::Physics).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_EQ(stillProbe->triggers.size(), 2u);
  EXPECT_EQ(carriedProbe->triggers.size(), 2u);
}

TEST_F(PhysicsTest, BodyRestingInsideATriggerIsNotReportedAgain) {
  Floor();
  // The zone reaches from y 0 to 2. The ball starts above it at 3, falls in and comes to rest on
  // the floor at its own radius, 0.3, still inside the zone.
  SceneObject* zone = Object("zone", {0, 1, 0});
  BoxCollider* trigger = AddBox(zone, {2, 2, 2}, true);
  auto* zoneProbe = zone->AddComponent<CallbackProbe>();
  SceneObject* ball = Object("ball", {0, 3, 0});
  Rigidbody* body = AddBody(ball, false);
  SphereCollider* sphere = AddSphere(ball, 0.3f);

  Frames(300);
  EXPECT_TRUE(body->IsSleeping()) << "the resting ball should have fallen asleep";
  EXPECT_NEAR(ball->transform().position().y, 0.3f, 0.02f);
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 1);

  // Waking the ball changes no overlap, so it must not count as a new entry.
  body->WakeUp();
  Frames(10);
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 1);

  // The zone ends at x 1, so 5 is well outside. The frames in between let the world notice that
  // the ball has left; without them the return would not be a new entry.
  body->set_position({5, 0.3f, 0});
  Frames(2);
  body->set_position({0, 0.3f, 0});
  Frames(2);
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 2);
  EXPECT_EQ(zoneProbe->triggers.size(), 2u);
  (void)trigger;
}

TEST_F(PhysicsTest, ColliderThatStopsTakingPartIsEnteredAgainWhenItReturns) {
  SceneObject* zone = Object("zone", {0, 0, 0});
  BoxCollider* trigger = AddBox(zone, {2, 2, 2}, true);
  auto* zoneProbe = zone->AddComponent<CallbackProbe>();
  // Sits on the same object as the working probe but is disabled, so the difference between the
  // two comes from the enabled state alone.
  auto* deaf = zone->AddComponent<CallbackProbe>();
  deaf->set_enabled(false);
  SceneObject* player = Object("player", {0, 0, 0});
  AddBody(player, true);
  SphereCollider* sphere = AddSphere(player, 0.25f);

  Frames(3);
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 1);

  // Nothing moves in this test. Switching the trigger off ends the overlap without a callback, and
  // switching it on again makes the sphere, still inside, enter anew.
  trigger->set_enabled(false);
  Frames(3);
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 1);
  trigger->set_enabled(true);
  Frames(3);
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 2);

  // Deactivating the whole object takes its collider out in the same way, so its return counts as
  // the third entry.
  player->SetActive(false);
  Frames(3);
  player->SetActive(true);
  Frames(3);
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 3);
  EXPECT_TRUE(deaf->triggers.empty()) << "callbacks reach only active-and-enabled behaviours";
}

TEST_F(PhysicsTest, StaticCollidersNeverReportEachOther) {
  SceneObject* a = Object("a", {0, 0, 0});
  AddBox(a, {2, 2, 2}, true);
  auto* probe = a->AddComponent<CallbackProbe>();
  // The boxes overlap the first one but none of the three has a body. A solid and a trigger
  // neighbour are both tried, and neither may be reported.
  AddBox(Object("b", {0.5f, 0, 0}), {2, 2, 2}, false);
  AddBox(Object("c", {-0.5f, 0, 0}), {2, 2, 2}, true);
  Frames(5);
  EXPECT_TRUE(probe->triggers.empty());
  EXPECT_TRUE(probe->contacts.empty());
}

// A collider on a child of the body's object: both objects hear of the entry; the trigger
// hears of the child's collider.
TEST_F(PhysicsTest, CallbacksReachTheColliderObjectAndItsBodyObject) {
  SceneObject* zone = Object("zone", {0, 0, 0});
  BoxCollider* trigger = AddBox(zone, {1, 1, 1}, true);
  auto* zoneProbe = zone->AddComponent<CallbackProbe>();
  SceneObject* player = Object("player", {-3, 0, 0});
  Rigidbody* body = AddBody(player, true);
  auto* playerProbe = player->AddComponent<CallbackProbe>();
  // The collider is on the child and the body on the parent. The parent has no collider of its
  // own, so what its probe hears must come through the child's sphere.
  SceneObject* hitbox = Object("hitbox", {0, 0, 0}, 0, player);
  SphereCollider* sphere = AddSphere(hitbox, 0.25f);
  auto* hitboxProbe = hitbox->AddComponent<CallbackProbe>();

  // The attachment to the parent's body is checked after a frame, once the new objects have been
  // stepped.
  Frames(1);
  EXPECT_EQ(sphere->attachedRigidbody(), body);
  for (int i = 1; i <= 30; ++i) {
    // The last step reaches x 0, the centre of the trigger, so the sphere goes in once and never
    // comes out.
    body->MovePosition({-3 + 0.1f * i, 0, 0});
    Frames(1);
  }
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 1);
  EXPECT_EQ(playerProbe->TriggersFrom(trigger), 1);
  EXPECT_EQ(hitboxProbe->TriggersFrom(trigger), 1);
}

// The enemy's trigger switches itself off on the first hit; a second body entering in the
// same step is then not reported, and changing the world inside a callback is safe.
class SwitchOffOnEntry : public Behaviour {
 public:
  // Must be set before the first step that can cause an entry, since the handler uses it without a
  // check.
  Collider* own = nullptr;
  int entries = 0;
  template <class F>
  static void Describe(F&) {}
  // Disables the receiving trigger, then deactivates and destroys the object that entered, all
  // while the step's callbacks are still being delivered.
  void OnTriggerEnter(Collider& other) override {
    ++entries;
    own->set_enabled(false);
    other.object().SetActive(false);
    world().Destroy(&other.object());
  }
};

TEST_F(PhysicsTest, HandlersMayChangeTheWorldDuringDelivery) {
  SceneObject* zone = Object("zone", {0, 0, 0});
  BoxCollider* trigger = AddBox(zone, {1, 1, 1}, true);
  auto* guard = zone->AddComponent<SwitchOffOnEntry>();
  guard->own = trigger;
  std::vector<Rigidbody*> movers;
  // At z -0.3 and 0.3 with radius 0.2 the spheres do not touch each other, yet both reach into the
  // trigger, which extends 0.5 to each side. They are moved in the same frame, so their entries
  // fall in the same step.
  for (float z : {-0.3f, 0.3f}) {
    SceneObject* o = Object("mover", {-2, 0, z});
    movers.push_back(AddBody(o, true));
    AddSphere(o, 0.2f);
  }
  Frames(1);
  for (Rigidbody* m : movers) m->MovePosition({0, 0, m->position().z});
  Frames(3);
  // The first entry switches the trigger off, so the second must be dropped although it was found
  // in the same step. Of three colliders, the trigger and the first sphere are gone, which leaves
  // one.
  EXPECT_EQ(guard->entries, 1);
  EXPECT_FALSE(trigger->inPhysics());
  EXPECT_EQ(physics.colliderCount(), 1) << "the entering sphere is gone, the other mover remains";
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsTest, LandingReportsOneContactToEachSideAndContinuingSteps) {
  BoxCollider* floor = Floor();
  auto* floorProbe = floor->object().AddComponent<CallbackProbe>();
  // The crate's half height is 0.5, so it starts 0.1 above the floor and has picked up speed when
  // it lands.
  SceneObject* crate = Object("crate", {0, 0.6f, 0});
  Rigidbody* body = AddBody(crate, false, 2);
  BoxCollider* box = AddBox(crate, {1, 1, 1});
  auto* crateProbe = crate->AddComponent<CallbackProbe>();
  std::vector<bool> steps;
  // The callback refers to steps, which is declared earlier and is therefore destroyed after the
  // connection.
  Connection c = body->OnContactStep.Subscribe([&](const Collision& col, bool continuing) {
    EXPECT_EQ(col.collider, floor);
    steps.push_back(continuing);
  });

  Frames(60);
  ASSERT_EQ(crateProbe->contacts.size(), 1u);
  const Collision& seenByCrate = crateProbe->contacts[0];
  EXPECT_EQ(seenByCrate.collider, floor);
  // The floor has no body, so the crate's side gets a null rigidbody, while the floor's side below
  // gets the crate's.
  EXPECT_EQ(seenByCrate.rigidbody, nullptr);
  EXPECT_EQ(seenByCrate.object, &floor->object());
  ASSERT_GE(seenByCrate.contactCount, 1);
  // The normal points from the other object towards the one being told: up for the crate and down
  // for the floor. The relative velocity is that of the other object seen from the receiver, so
  // its sign changes between the two sides as well.
  EXPECT_NEAR(seenByCrate.GetContact(0).normal.y, 1, 1e-3f);
  EXPECT_NEAR(seenByCrate.GetContact(0).point.y, 0, 0.05f);
  EXPECT_GT(seenByCrate.relativeVelocity.y, 0.5f) << "the floor comes up at the falling crate";

  ASSERT_EQ(floorProbe->contacts.size(), 1u);
  const Collision& seenByFloor = floorProbe->contacts[0];
  EXPECT_EQ(seenByFloor.collider, box);
  EXPECT_EQ(seenByFloor.rigidbody, body);
  EXPECT_EQ(seenByFloor.object, crate);
  EXPECT_NEAR(seenByFloor.GetContact(0).normal.y, -1, 1e-3f);
  EXPECT_LT(seenByFloor.relativeVelocity.y, -0.5f);

  ASSERT_GE(steps.size(), 20u);
  // The flag is false for the step in which contact begins and true while it lasts. A later false
  // would mean that the resting crate had lost contact and landed again.
  EXPECT_FALSE(steps[0]);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_TRUE(steps[i]) << "step " << i;
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
}

// ---------------------------------------------------------------- filters

struct FilterCase {
  const char* name;
  bool byLayer;  // the layer matrix, or one ignored pair
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterTest : public PhysicsTest, public ::testing::WithParamInterface<FilterCase> {};

// Runs two scenes side by side: a kinematic player crossing a trigger and a crate falling onto the
// ground. Both pairs join the player and trap layers, so one entry in the layer matrix covers
// them, while the other case has to ignore each pair separately.
TEST_P(FilterTest, IgnoredPairsNeitherCollideNorReport) {
  SceneObject* zone = Object("zone", {0, 0, 0}, kTrap);
  BoxCollider* trigger = AddBox(zone, {1, 1, 1}, true);
  auto* zoneProbe = zone->AddComponent<CallbackProbe>();
  SceneObject* player = Object("player", {-2, 0, 0}, kPlayer);
  Rigidbody* mover = AddBody(player, true);
  SphereCollider* sphere = AddSphere(player, 0.25f);

  SceneObject* ground = Object("ground", {0, -5.5f, 0}, kTrap);
  BoxCollider* groundBox = AddBox(ground, {10, 1, 10});
  SceneObject* crate = Object("crate", {3, -4.4f, 0}, kPlayer);
  Rigidbody* falling = AddBody(crate, false);
  BoxCollider* crateBox = AddBox(crate, {0.5f, 0.5f, 0.5f});

  auto setIgnored = [&](bool ignore) {
    if (GetParam().byLayer) {
      physics.IgnoreLayerCollision(kPlayer, kTrap, ignore);
    } else {
      physics.IgnoreCollision(*sphere, *trigger, ignore);
      physics.IgnoreCollision(*crateBox, *groundBox, ignore);
    }
  };
  // Goes from one end to the other in 21 positions, 0.2 apart for a distance of 4, with a frame
  // after each.
  auto pass = [&](float from, float to) {
    for (int i = 0; i <= 20; ++i) {
      mover->MovePosition({from + (to - from) * i / 20.f, 0, 0});
      Frames(1);
    }
  };

  // Set before the first frame, so that neither pair can meet earlier.
  setIgnored(true);
  pass(-2, 2);
  Frames(30);
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 0);
  // The ground reaches from -5 down to -6, so a crate below -6 has passed right through it.
  EXPECT_LT(crate->transform().position().y, -6) << "the crate fell through the ground";

  // The player now stands at x 2, outside the trigger, so lifting the filter causes no entry by
  // itself; the single one expected comes from the way back. The crate is still falling, so both
  // its position and its velocity are reset. With half height 0.25 it then rests at -4.75 on the
  // ground's top.
  setIgnored(false);
  falling->set_position({3, -4.4f, 0});
  falling->set_velocity({0, 0, 0});
  pass(2, -2);
  Frames(30);
  EXPECT_EQ(zoneProbe->TriggersFrom(sphere), 1);
  EXPECT_NEAR(crate->transform().position().y, -4.75f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Physics, FilterTest,
                         ::testing::Values(FilterCase{"LayerMatrix", true}, FilterCase{"ColliderPair", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rd::testing_physics

namespace rd::testing_physics {
namespace {

// Throws on each trigger entry, to show what one failing handler does to the others.
struct ThrowingProbe : Behaviour {
  void OnTriggerEnter(Collider&) override { throw std::runtime_error("bad trap data"); }
};

TEST_F(PhysicsTest, AThrowingTriggerHandlerFailsAloneAndTheOthersStillHearIt) {
  // Created before the scene, so an error logged at any later point of the test is captured.
  log::LogCapture cap;
  SceneObject* trap = Object("trap", {0, 0, 0});
  AddBox(trap, {1, 1, 1}, true);
  // Both components are on the same object and get the same entry. The probe's count and the
  // single error below need the exception to be caught for each handler, not for the step as a
  // whole.
  trap->AddComponent<ThrowingProbe>();
  auto* probe = trap->AddComponent<CallbackProbe>();
  SceneObject* mover = Object("mover", {0, 0, -3});
  AddSphere(mover, 0.25f);
  Rigidbody* body = AddBody(mover, true);
  for (int i = 0; i < 30; ++i) {
    // Runs along z from -3 to 2.8 and so crosses the box, which reaches 0.5 to each side, exactly
    // once.
    body->MovePosition(Vec3(0, 0, -3 + 0.2f * static_cast<float>(i)));
    Frames(1);
  }
  EXPECT_EQ(probe->triggers.size(), 1u);
  ASSERT_EQ(cap.errors.size(), 1u);
  // The logged line names the callback, the object it was called on and the text of the exception,
  // which is what leads back to the faulty handler.
  EXPECT_NE(cap.errors[0].find("OnTriggerEnter of trap: bad trap data"), std::string::npos) << cap.errors[0];
}

}  // namespace
}  // namespace rd::testing_physics

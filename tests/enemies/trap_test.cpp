// Traps: the timing of movement, spin, blinking and the start delay; who gets hurt by a
// touch; start delays cancelled by a switch-off; zero speeds reported as scene faults.

#include "enemies/trap.h"

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween_system.h"
#include "player/health.h"
#include "tests/platform/physics/physics_fixture.h"

namespace rd {
namespace {

// Layer numbers for the touching bodies. The touch tests put only the player's layer in the trap's
// damage mask, so a body on the other layer must pass unharmed.
constexpr int kPlayer = 1;
constexpr int kEnemy = 3;
constexpr double kFrame = 0.02;

class TrapTest : public testing_physics::PhysicsTest {
 protected:
  TrapTest() {
    TypeRegistry::Global().Register<Trap>("Trap");
    // The far point hangs under the root and not under the trap or the blade, so the target stays
    // still while the blade moves. The trap stays inactive until a test has set its speeds and
    // delays, and activating it starts the timing.
    root = Object("Hazards", {0, 0, 0});
    trapObject = Object("Saw", {0, 0, 0}, 0, root);
    trapObject->SetActive(false);
    blade = Object("Blade", {0, 0, 0}, 0, trapObject);
    far = Object("FarPoint", {3, 0, 0}, 0, root);
    trap = trapObject->AddComponent<Trap>();
    trap->_objectToModify = &blade->transform();
    trap->_moveToTarget = &far->transform();
    // Turned off here so that a test of the movement has a single tween running; the tests about
    // spinning turn it on again.
    trap->_enableRotations = false;
  }
  // Runs frames of kFrame until `seconds` of real time have passed since the test began.
  void Until(double seconds) {
    while (world.clock().realTime < seconds - 1e-9) world.Step(kFrame);
  }
  float X() const { return blade->transform().position().x; }

  SceneObject* root = nullptr;
  SceneObject* trapObject = nullptr;
  SceneObject* blade = nullptr;
  SceneObject* far = nullptr;
  Trap* trap = nullptr;
};

TEST_F(TrapTest, MovesOutAndBackWithARestAtEachEnd) {
  trapObject->SetActive(true);
  // Rest 1 s at the start, 3 s out, rest 1 s at the far point, 3 s back, again.
  const struct {
    double at;
    float x;
  } expected[] = {{0.5, 0}, {2.5, 1.5f}, {4.5, 3}, {6.5, 1.5f}, {8.5, 0}, {10.5, 1.5f}};
  for (const auto& e : expected) {
    Until(e.at);
    EXPECT_NEAR(X(), e.x, 0.03f) << "at " << e.at << " s";
  }
}

TEST_F(TrapTest, EachLegHasItsOwnSpeedAndRest) {
  trap->_moveToTargetSpeed = 1.5f;   // 2 s out
  trap->_moveBackSpeed = 0.5f;       // 6 s back
  trap->_stayOnTargetDelay = 0.5f;   // rest at the start point before each move out
  trap->_stayOnStartPosDelay = 2;    // rest at the far point before each move back
  trapObject->SetActive(true);
  // Rest 0.5, out 0.5..2.5, rest 2.5..4.5, back 4.5..10.5, rest 10.5..11, out 11..13.
  const struct {
    double at;
    // At 2.4 s the blade has moved for 1.9 s at 1.5 units a second, which is 2.85. At 6 s it has
    // moved back for 1.5 s at 0.5, which leaves 3 - 0.75 = 2.25.
    float x;
  } expected[] = {{0.4, 0}, {1.5, 1.5f}, {2.4, 2.85f}, {3.5, 3}, {4.4, 3}, {6, 2.25f},
                  {9, 0.75f}, {10.8, 0}, {12, 1.5f}};
  for (const auto& e : expected) {
    Until(e.at);
    EXPECT_NEAR(X(), e.x, 0.04f) << "at " << e.at << " s";
  }
}

TEST_F(TrapTest, SpinsOneTurnEveryFourSecondsTheNegativeWayAtMinusNinety) {
  trap->_enableMoves = false;
  trap->_enableRotations = true;
  trap->_angularSpeed = -90;
  trapObject->SetActive(true);
  Until(1);
  // Compares whole rotations rather than angles, so the wrap does not matter: after 2 s the turn
  // of -180 degrees equals 180, and after 3 s the turn of -270 equals 90.
  EXPECT_LT(AngleBetween(blade->transform().localRotation(), FromEuler({0, -90, 0})), 1.5f);
  Until(2);
  EXPECT_LT(AngleBetween(blade->transform().localRotation(), FromEuler({0, 180, 0})), 1.5f);
  Until(3);
  EXPECT_LT(AngleBetween(blade->transform().localRotation(), FromEuler({0, 90, 0})), 1.5f);
}

TEST_F(TrapTest, AZeroAxisDoesNotSpinEvenWithRotationsOn) {
  trap->_enableMoves = false;
  trap->_enableRotations = true;
  // A zero axis counts as a spin that is not wanted, so nothing is logged, unlike a zero speed,
  // which is reported as an error.
  trap->_rotationAxis = Vec3(0);
  log::LogCapture log;
  trapObject->SetActive(true);
  Until(1);
  EXPECT_EQ(blade->transform().localRotation(), kIdentity);
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(TrapTest, BlinksOffTwoSecondsThenOnOneSecond) {
  trap->_enableMoves = false;
  trap->_enableActivation = true;
  trap->_enableDuration = 1;
  trap->_disableDuration = 2;
  trapObject->SetActive(true);
  const struct {
    double at;
    bool on;
  } expected[] = {{0.1, false}, {1.9, false}, {2.1, true}, {2.9, true}, {3.1, false}, {4.9, false}, {5.1, true}};
  // The blade begins switched off and the period is 3 s: off from 0 to 2, on from 2 to 3, off from
  // 3 to 5, on again from 5. Each change is sampled 0.1 s before and after.
  for (const auto& e : expected) {
    Until(e.at);
    EXPECT_EQ(blade->activeSelf(), e.on) << "at " << e.at << " s";
  }
}

TEST_F(TrapTest, TheStartDelayIsRealTimeAndSlowMotionDoesNotStretchIt) {
  trap->_startDelay = 0.25f;
  trap->_stayOnTargetDelay = 0;
  // At this scale a delay of 0.25 s counted in game time would take 2.5 s of real time, so a
  // movement that is active at 0.3 s proves the delay runs on real time.
  world.clock().timeScale = 0.1f;
  trapObject->SetActive(true);
  Until(0.2);
  EXPECT_FALSE(trap->_movingSequence.IsActive());
  Until(0.3);
  EXPECT_TRUE(trap->_movingSequence.IsActive());
}

TEST_F(TrapTest, ASwitchOffDuringTheStartDelayCancelsItAndASwitchOnStartsOneFreshDelay) {
  trap->_startDelay = 0.5f;
  trapObject->SetActive(true);
  Until(0.2);
  trapObject->SetActive(false);
  Until(0.3);
  // The new delay counts from here and ends at 0.8 s. The check at 0.6 s lies after the end of the
  // cancelled delay and before the end of the new one, and 0.85 s lies after both.
  trapObject->SetActive(true);
  Until(0.6);
  EXPECT_FALSE(trap->_movingSequence.IsActive()) << "the first delay would have ended at 0.5 s";
  EXPECT_EQ(Tweens(world).activeCount(), 0u);
  Until(0.85);
  EXPECT_TRUE(trap->_movingSequence.IsActive());
  EXPECT_EQ(Tweens(world).activeCount(), 1u) << "one movement, not two";
}

TEST_F(TrapTest, ADestroyedTrapNeverStartsItsDelayedSetUp) {
  trap->_startDelay = 0.3f;
  trap->_enableActivation = true;
  trapObject->SetActive(true);
  Until(0.1);
  // This reference becomes empty when the object is destroyed, so the test can ask about the trap
  // without using the raw pointer.
  const Ref<SceneObject> gone(trapObject);
  world.Destroy(trapObject);
  // The delay would have ended at 0.3 s, so by 0.6 s a callback that survived the trap would have
  // created its tweens.
  Until(0.6);
  EXPECT_FALSE(gone);
  EXPECT_EQ(Tweens(world).activeCount(), 0u);
}

TEST_F(TrapTest, SwitchingOffStopsTheMovementAndTheSpin) {
  trap->_enableRotations = true;
  trapObject->SetActive(true);
  // The blade is on its way out between 1 and 4 s, so a movement that went on after the switch-off
  // would show in the position.
  Until(2);
  EXPECT_EQ(Tweens(world).activeCount(), 2u);
  trapObject->SetActive(false);
  // Checked before another frame runs, so both tweens must end during the switch-off itself.
  EXPECT_EQ(Tweens(world).activeCount(), 0u);
  const Vec3 where = blade->transform().position();
  Until(3);
  EXPECT_EQ(blade->transform().position(), where);
}

TEST_F(TrapTest, ZeroSpeedsAreReportedOnceWithThePathAndTurnTheirPartOff) {
  struct Case {
    const char* what;
    float out, back, angular;
  };
  const Case cases[] = {
      {"move out speed", 0, 1, 45},
      {"move back speed", 1, 0, 45},
      {"angular speed", 1, 1, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a world of its own, so tweens left by an earlier case cannot enter the count.
    World fresh;
    SceneObject* parent = fresh.CreateObject("Hazards");
    SceneObject* o = fresh.CreateObject("Saw", parent);
    o->SetActive(false);
    SceneObject* end = fresh.CreateObject("End");
    end->transform().SetLocalPosition({2, 0, 0});
    auto* t = o->AddComponent<Trap>();
    t->_objectToModify = &o->transform();
    t->_moveToTarget = &end->transform();
    t->_moveToTargetSpeed = c.out;
    t->_moveBackSpeed = c.back;
    t->_angularSpeed = c.angular;
    log::LogCapture log;
    o->SetActive(true);
    fresh.Step(kFrame);
    // Switching off and on again sets the trap up a second time. The error must not be repeated,
    // and the part that still works must not end up with two tweens.
    o->SetActive(false);
    o->SetActive(true);
    fresh.Step(kFrame);
    ASSERT_EQ(log.errors.size(), 1u) << c.what;
    EXPECT_NE(log.errors[0].find("Trap on 'Hazards/Saw'"), std::string::npos) << log.errors[0];
    // A zero speed on either leg turns off the whole movement and leaves the spin, while a zero
    // angular speed leaves the movement, so one tween remains in each case.
    EXPECT_EQ(Tweens(fresh).activeCount(), 1u) << c.what << ": the other part still runs";
    // Dividing a distance by a zero speed would give an infinite duration, which could spread into
    // the position.
    for (const float v : {o->transform().position().x, o->transform().position().y})
      EXPECT_TRUE(std::isfinite(v)) << c.what;
  }
}

class TrapTouchTest : public testing_physics::PhysicsTest {
 protected:
  TrapTouchTest() {
    SceneObject* o = Object("Spikes", {0, 0.5f, 0});
    AddBox(o, {1, 1, 1}, true);
    trap = o->AddComponent<Trap>();
    trap->_canTakeDamage = MaskOf(kPlayer);
    // The trap stands still in these tests, so only the motion of a body can cause a touch.
    trap->_enableMoves = false;
    trap->_enableRotations = false;
    auto* zap = o->AddComponent<SoundSource>();
    zap->clip = "trap";
    trap->_damageSFX = zap;
  }
  size_t Zaps() { return world.Service<Audio>().CountOf("trap"); }
  // Starts at z = -3, outside the trap, unless told otherwise. The body is added at the end of the
  // list, and Sweep moves whichever body was created last.
  Health* Body(int layer, Vec3 at = {0, 0.5f, -3}) {
    SceneObject* o = Object("Runner", at, layer);
    AddSphere(o, 0.3f);
    bodies.push_back(AddBody(o, true));
    return o->AddComponent<Health>();
  }
  // Sweeps the last body through z = from .. to in steps of 0.2.
  void Sweep(float from, float to) {
    Rigidbody* b = bodies.back();
    // The sign of the step follows the direction of the sweep, and the loop's condition flips with
    // it. One frame runs after each move, so physics sees every position on the way instead of a
    // single jump.
    const float step = from < to ? 0.2f : -0.2f;
    for (float z = from; (step > 0 ? z <= to : z >= to); z += step) {
      b->MovePosition({0, 0.5f, z});
      Frames(1);
    }
  }
  Trap* trap = nullptr;
  std::vector<Rigidbody*> bodies;
};

TEST_F(TrapTouchTest, EachEntryOfABodyOnTheMaskHurtsItOnceAndIsLogged) {
  log::LogCapture log;
  Health* player = Body(kPlayer);
  Frames(1);
  Sweep(-3, 0);
  Frames(10);  // resting inside
  // One touch costs 10 of the 100 hit points, and the frames spent resting inside add nothing.
  EXPECT_EQ(player->HP(), 90);
  ASSERT_EQ(log.info.size(), 1u);
  EXPECT_EQ(log.info[0], "[TRAP: Damage]  Spikes damage");
  EXPECT_EQ(Zaps(), 1u);
  // Leaving completely is what makes the next touch count as a new entry, which brings 90 down to
  // 80.
  Sweep(0, -3);
  Sweep(-3, 0);
  EXPECT_EQ(player->HP(), 80) << "a new entry hurts again";
  EXPECT_EQ(Zaps(), 2u);
}

TEST_F(TrapTouchTest, ABodyOutsideTheMaskIsNotHurtNorLogged) {
  log::LogCapture log;
  Health* enemy = Body(kEnemy);
  Frames(1);
  Sweep(-3, 0);
  EXPECT_EQ(enemy->HP(), 100);
  EXPECT_TRUE(log.info.empty());
  EXPECT_EQ(Zaps(), 0u);
}

TEST_F(TrapTouchTest, ADeadPlayerTakesNoFurtherDamageAndDiesOnce) {
  Health* player = Body(kPlayer);
  int deaths = 0;
  Connection died = player->OnDie.Subscribe([&](SceneObject&) { ++deaths; });
  // Enough to take all hit points at the first touch, so the second sweep meets a body that is
  // already dead.
  trap->_damageValue = 100;
  Frames(1);
  Sweep(-3, 0);
  EXPECT_EQ(deaths, 1);
  Sweep(0, -3);
  Sweep(-3, 0);
  EXPECT_EQ(deaths, 1) << "no second death, no second loss";
  EXPECT_EQ(Zaps(), 1u) << "a dead body is not hurt, so not zapped";
  EXPECT_EQ(player->HP(), 0);
}

TEST_F(TrapTouchTest, AHurtFlashesTheTrapForAMomentAndOnlyAHurtDoes) {
  MeshRenderer* blade = trap->object().AddComponent<MeshRenderer>();
  blade->color = Color{0.8f, 0.1f, 0.1f, 1};
  // The beam sits on a child object and the mesh on the trap itself, so the flash has to reach
  // renderers below the trap as well.
  LineRenderer* beam = Object("Beam", {0, 0, 0}, 0, &trap->object())->AddComponent<LineRenderer>();
  beam->color = Color{1, 0, 0, 1};
  auto lit = [&] { return blade->drawnColor() == trap->_flashColor && beam->color == trap->_flashColor; };
  auto calm = [&] { return blade->drawnColor() == Color{0.8f, 0.1f, 0.1f, 1} && beam->color == Color{1, 0, 0, 1}; };
  // Starts beside the trap at x = 2 and is then moved into it, so it does touch the trap and only
  // the mask keeps the flash away.
  Body(kEnemy, {2, 0.5f, -3});
  Frames(1);
  bodies.back()->MovePosition({0, 0.5f, 0});
  Frames(2);
  EXPECT_TRUE(calm()) << "a body outside the mask is not hurt, so nothing flashes";
  Body(kPlayer);
  Frames(1);
  // Stops at the edge of the trap instead of its middle, so the check right after it falls in the
  // frame of the hit.
  Sweep(-3, -0.6f);
  EXPECT_TRUE(lit()) << "the frame it hurts";
  Frames(5);  // 0.1 s
  EXPECT_TRUE(lit());
  // With the five frames before, this makes 11 frames or 0.22 s, just past the length of the
  // flash, and both renderers must have their own colours back.
  Frames(6);  // past 0.2 s of real time
  EXPECT_TRUE(calm());
}

}  // namespace
}  // namespace rd

/*
 * Runs the arm motions and the grey-on-death component in a stepped World. The arm tests set the
 * described fields on a detached object and only then add it under a shoulder, because its
 * components are created at that point. They then step frames and read the transform; the last
 * test compares hits on a target while it is switched off and after it is switched on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/mesh_renderer.h"
#include "player/arm_slashing.h"
#include "player/arm_swinning.h"
#include "player/grey_when_die.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

class ArmTest : public test::CombatTest {
 protected:
  SceneObject* Shoulder() { return Add(Detached("Shoulder", {1, 1, 0})); }
};

TEST_F(ArmTest, ASwingingArmSpinsSteadilyAndStaysPinnedToItsParent) {
  SceneObject* shoulder = Shoulder();
  auto arm = Detached("Arm", {0.5f, 0, 0});
  auto* swing = arm->AddComponent<ArmSwinning>();
  // 90 degrees per second over 50 frames of 0.02 s, times a turn of -1, makes -90 degrees about
  // the vertical, which takes forward from +Z to -X.
  test::SetField(*swing, "_angularSpeed", 90.0f);
  test::SetField(*swing, "_turn", -1.0f);
  SceneObject* a = Add(std::move(arm), shoulder);
  Frames(50);  // one second
  EXPECT_EQ(a->transform().localPosition(), Vec3(0));
  EXPECT_TRUE(ApproxEqual(a->transform().forward(), Vec3(-1, 0, 0)));  // a quarter turn, the other way
}

TEST_F(ArmTest, ASlashingArmRocksAboutItsStartWithinTheAmplitudeSum) {
  SceneObject* shoulder = Shoulder();
  auto arm = Detached("Arm", {0.5f, 0, 0});
  auto* slash = arm->AddComponent<ArmSlashing>();
  test::SetField(*slash, "_speed", 6.0f);
  test::SetField(*slash, "_amplitude", 2.0f);
  SceneObject* a = Add(std::move(arm), shoulder);
  float widest = 0;
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    const Vec3 f = a->transform().forward();
    // The angle between forward and +Z in the ground plane, in degrees; abs folds both sides
    // together, so widest is the largest swing either way.
    widest = std::max(widest, std::abs(std::atan2(f.x, f.z)) * 180 / 3.14159265f);
    ASSERT_EQ(a->transform().localPosition(), Vec3(0));
  }
  // Steps of at most 2 degrees along a sine of period ~1 s: the arm swings tens of degrees
  // and comes back rather than spinning away.
  EXPECT_GT(widest, 10);
  EXPECT_LT(widest, 60);
}

TEST_F(ArmTest, GreyWhenDieGreysOnlyWhileActive) {
  SceneObject* target = MakeTarget("Barrel", {0, 0, 0});
  auto* renderer = target->AddComponent<MeshRenderer>();
  target->SetActive(false);
  auto* grey = target->AddComponent<GreyWhenDie>();
  test::SetField(*grey, "_renderer", Ref<MeshRenderer>(renderer));
  test::SetField(*grey, "_health", Ref<Health>(target->GetComponent<Health>()));
  // The target has 100 hit points, so this is a full kill, made while the object is inactive.
  target->GetComponent<Health>()->ApplyDamage(100);
  EXPECT_FALSE(renderer->hasColorOverride());
  target->SetActive(true);
  target->GetComponent<Health>()->ApplyDamage(100);
  EXPECT_EQ(renderer->drawnColor(), Color(0.2f, 0.2f, 0.2f, 1));
}

}  // namespace
}  // namespace rd

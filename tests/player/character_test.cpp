/*
 * Tests how a fighter takes damage: a muscle contact raised on its puppet leads to lost hit
 * points, a grace period, a bar update and, at zero, death. The fixture builds one complete player
 * fighter and a separate damaging arm, and steps past the first frame so that the handler is
 * subscribed. The tests then raise contacts by hand through Touch and step the clock between them,
 * so both the moment and the kind of each hit are exact.
 */
#include "player/character.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "platform/physics/collision.h"
#include "platform/ragdoll/humanoid_rig.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/slider.h"
#include "player/damaging_arm.h"
#include "player/player.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

// Frames of a quarter second: the grace period of 0.5 s is two of them, exactly.
constexpr double kQuarter = 0.25;

class CharacterTest : public test::CombatTest {
 protected:
  // Everything is wired while the fighter is still detached; Add at the end creates the
  // components, and the starting health is read then. The raw pointers kept for the tests are
  // taken before each unique_ptr is moved into its parent, as get() returns null after the move.
  void SetUp() override {
    auto root = Detached("Fighter", {0, 0, 0});
    auto rigRoot = Detached("Rig", {0, 0, 0});
    HumanoidRigSettings rigSettings;
    rigSettings.layer = test::kRagdollLayer;
    rig = BuildHumanoidRig(*rigRoot, rigSettings);
    auto bar = Detached("Bar", {0, 2, 0});
    slider = bar->AddComponent<Slider>();
    auto ownArm = Detached("OwnArm", {0, 1, 0});
    auto* ownDamaging = ownArm->AddComponent<DamagingArm>();
    renderer = root->AddComponent<MeshRenderer>();
    renderer->mesh = MeshKind::Capsule;
    character = root->AddComponent<Player>();
    character->gameSettings = Ref<GameSettings>(&settings);
    test::SetField(*character, "_puppet", Ref<Puppet>(rig.puppet));
    test::SetField(*character, "_health", 50.0f);
    test::SetField(*character, "_healthBar", Ref<Slider>(slider));
    test::SetField(*character, "_uiBar", Ref<SceneObject>(bar.get()));
    test::SetField(*character, "_arm", Ref<DamagingArm>(ownDamaging));
    test::SetField(*character, "_renderer", Ref<MeshRenderer>(renderer));
    uiBar = bar.get();
    ownArmObject = ownArm.get();
    root->AddChild(std::move(rigRoot));
    root->AddChild(std::move(bar));
    root->AddChild(std::move(ownArm));
    Add(std::move(root));

    // The enemy arm that hits it, away from the rig so the real contacts stay out of the way.
    auto armObject = Detached("Arm", {0, 1, 1.5f});
    armBody = armObject->AddComponent<Rigidbody>();
    armBody->set_isKinematic(true);
    armObject->AddComponent<SphereCollider>()->set_radius(0.2f);
    arm = armObject->AddComponent<DamagingArm>();
    arm->Damage = 30;
    this->armObject = Add(std::move(armObject));
    auto plain = Detached("Plain", {0, 1, -5});
    plainObject = Add(std::move(plain));

    // Three quarters make 0.75 s, more than the 0.5 s delay, so the first hit of a test is not
    // refused by the grace period.
    Frames(3, kQuarter);  // first frame done (handler subscribed); game time past the delay
  }

  // A muscle of the rig starts (or goes on) touching `other`.
  void Touch(SceneObject* other, bool continuing = false) {
    // Raises the puppet's signal directly, with no physics contact, so the hit is handled inside
    // this call and can be checked without stepping a frame.
    Collision c;
    c.object = other;
    c.rigidbody = other->GetComponent<Rigidbody>();
    c.collider = other->GetComponent<Collider>();
    rig.puppet->OnMuscleCollision.Raise(MuscleCollision{1, c, continuing});
  }
  // Adds up speeds, not velocity vectors, so muscles thrown in opposite directions cannot cancel
  // out and look like rest.
  float SpeedOfMuscles() const {
    float sum = 0;
    for (Rigidbody* b : rig.bodies) sum += glm::length(b->velocity());
    return sum;
  }

  HumanoidRig rig;
  Player* character = nullptr;
  MeshRenderer* renderer = nullptr;
  Slider* slider = nullptr;
  SceneObject* uiBar = nullptr;
  SceneObject* ownArmObject = nullptr;
  SceneObject* armObject = nullptr;
  SceneObject* plainObject = nullptr;
  Rigidbody* armBody = nullptr;
  DamagingArm* arm = nullptr;
};

TEST_F(CharacterTest, CreationCopiesTheStartingHitPointsAndFillsTheBar) {
  EXPECT_FLOAT_EQ(character->maxHealth(), 50);
  EXPECT_FLOAT_EQ(slider->value(), 1);
}

TEST_F(CharacterTest, OnlyTheFirstContactWithADamagingArmHurts) {
  Touch(plainObject);
  // This is the harmful arm, but a contact that merely goes on must cost nothing; the same arm as
  // a new contact takes 30 below.
  Touch(armObject, /*continuing=*/true);
  EXPECT_FLOAT_EQ(character->health(), 50);
  EXPECT_FALSE(log.HasInfo("[Damage] Apply"));
  Touch(armObject);
  EXPECT_FLOAT_EQ(character->health(), 20);
  EXPECT_TRUE(log.HasInfo("[Damage] Apply"));
  // The bar shows the share that is left: 20 of 50 is 0.4.
  EXPECT_NEAR(slider->value(), 0.4f, 1e-6);
}

TEST_F(CharacterTest, TheGracePeriodIgnoresAHitExactlyAtItsEnd) {
  Touch(armObject);
  ASSERT_FLOAT_EQ(character->health(), 20);
  const float hitAt = character->damagedTime();
  Frames(1, kQuarter);
  Touch(armObject);  // within the delay
  Frames(1, kQuarter);
  // Quarter seconds have exact binary values, so two frames land on the end of the delay with no
  // rounding. The hit there is still refused: the time since the last hit must be greater than the
  // delay, not equal to it.
  ASSERT_FLOAT_EQ(world.clock().Time(), hitAt + settings.TakeDamageDelay);
  Touch(armObject);  // exactly at damagedTime + TakeDamageDelay
  EXPECT_FLOAT_EQ(character->health(), 20);
  Frames(1, 0.01);
  Touch(armObject);
  // A hit of 30 on the remaining 20 stops at 0 and does not go negative.
  EXPECT_FLOAT_EQ(character->health(), 0);
}

TEST_F(CharacterTest, DeathRunsSubscribersBeforeTheBarAndThePuppetKillThenBlastsTheMuscles) {
  // Equal to the starting 50, so a single hit kills.
  arm->Damage = 50;
  std::vector<std::string> seen;
  Connection c = character->OnDie.Subscribe([&] {
    // Records the bar and the puppet as a subscriber finds them: the bar still full and the puppet
    // alive, although the hit points are already spent.
    seen.push_back("die bar " + std::to_string(slider->value()) + (rig.puppet->isAlive() ? " alive" : " dead"));
  });
  Touch(armObject);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "die bar " + std::to_string(1.0f) + " alive");
  EXPECT_FLOAT_EQ(slider->value(), 0);
  EXPECT_FALSE(rig.puppet->isAlive());
  EXPECT_FALSE(uiBar->activeSelf());
  EXPECT_FALSE(ownArmObject->activeSelf());
  EXPECT_EQ(renderer->drawnColor(), Character::kDeadColor);
  const float thrown = SpeedOfMuscles();
  EXPECT_GT(thrown, 0.1f);

  // Dead again: another accepted hit raises OnDie again and blasts again; the hit points stay 0.
  for (Rigidbody* b : rig.bodies) b->set_velocity(Vec3(0));
  Frames(3, kQuarter);
  // Zeroed again because the bodies may have picked up speed during the frames; what is measured
  // after the touch then comes from the blast alone.
  for (Rigidbody* b : rig.bodies) b->set_velocity(Vec3(0));
  Touch(armObject);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(character->health(), 0);
  EXPECT_GT(SpeedOfMuscles(), 0.1f);
}

TEST_F(CharacterTest, AnEnemyFighterUsesTheSameHandler) {
  auto root = Detached("EnemyFighter", {10, 0, 0});
  auto rigRoot = Detached("Rig", {0, 0, 0});
  HumanoidRig enemyRig = BuildHumanoidRig(*rigRoot, {});
  auto* enemy = root->AddComponent<Enemy>();
  enemy->gameSettings = Ref<GameSettings>(&settings);
  test::SetField(*enemy, "_puppet", Ref<Puppet>(enemyRig.puppet));
  root->AddChild(std::move(rigRoot));
  Add(std::move(root));
  Frames(1, kQuarter);
  Collision c;
  c.object = armObject;
  c.rigidbody = armBody;
  enemyRig.puppet->OnMuscleCollision.Raise(MuscleCollision{0, c, false});
  // No starting health is set here, so the enemy has its default of 100 and the arm's 30 leaves
  // 70. Its bar, arm and renderer fields are not set either, and the hit must work without them.
  EXPECT_FLOAT_EQ(enemy->health(), 70);
}

}  // namespace
}  // namespace rd

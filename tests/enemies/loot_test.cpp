/*
 * Checks what an enemy's loot does from the drop to its arrival at the player. MakeEnemy sets the
 * number of stacks, the value of each and the radius they scatter in; DropLoot, or a deadly hit,
 * then creates the stacks, and each announces its value through MoneyStack::OnMoneyStackAppend.
 * The stacks fly to PlayerProvider::playerTransform, so a test that wants a flight places the
 * player before the drop. The drop tests look at the stacks before stepping a frame, while
 * position and velocity are still those of the throw.
 */
#include "enemies/loot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/random/random.h"
#include "player/player_currency.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

class LootTest : public test::CombatTest {
 protected:
  // Searches the world afresh on each call. The plain pointers are good only until a frame
  // destroys a stack, so call it again after stepping.
  std::vector<MoneyStack*> Stacks() const {
    std::vector<MoneyStack*> out;
    world.FindObjectsOfType(out);
    return out;
  }
  // Builds the body completely before it enters the world. The collider is noted before the object
  // is moved into Add, and null comes back if the added object does not hold that same collider.
  SphereCollider* Launched(Vec3 at) {
    auto o = Detached("Launched", at, test::kPlayerLayer);
    o->AddComponent<Rigidbody>()->set_isKinematic(true);
    auto* c = o->AddComponent<SphereCollider>();
    o->AddComponent<Damaging>();
    return Add(std::move(o))->GetComponent<SphereCollider>() == c ? c : nullptr;
  }
  // The placed player the stacks fly to.
  SceneObject* PlacedPlayer(Vec3 at) {
    SceneObject* player = Add(Detached("Player", at));
    // Static state shared with the stacks; a test that leaves this call out runs without a player.
    PlayerProvider::playerTransform = Ref<Transform>(&player->transform());
    return player;
  }
};

TEST_F(LootTest, ThreeStacksOfTenAddThirtyInsideTheDeathBeforeAnyStackMoves) {
  PlacedPlayer({0, 0, 8});
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 3, 10);
  auto* currency = Add(Detached("Currency", {0, 0, 0}))->AddComponent<PlayerCurrency>();
  // The play state's subscription.
  Connection playState = MoneyStack::OnMoneyStackAppend.Subscribe([&](int v) { currency->ApplyToRoundCurrency(v); });
  // Starts at -1 so that a health event that never came is told apart from one that came before
  // any money was credited.
  int earnedAtDeathEnd = -1;
  Connection c = e.health->OnHealthChange.Subscribe([&](float) { earnedAtDeathEnd = currency->EarnedRoundCurrency(); });
  e.provider->OnTriggerEnter(*Launched({0, 1, -1}));
  EXPECT_EQ(earnedAtDeathEnd, 30);
  EXPECT_EQ(Stacks().size(), 3u);
}

TEST_F(LootTest, WithRadiusZeroEveryStackIsOneAboveTheLoot) {
  PlacedPlayer({0, 0, 8});
  EnemyParts e = MakeEnemy("E", {2, 0, 3}, 100, 4, 10, /*radius=*/0);
  e.object->GetComponent<Loot>()->DropLoot();
  ASSERT_EQ(Stacks().size(), 4u);
  for (MoneyStack* s : Stacks()) EXPECT_EQ(s->transform().position(), Vec3(2, 1, 3));
}

TEST_F(LootTest, StacksLandInsideTheSquareAndAreThrownUpwardsAtSpeedTwo) {
  PlacedPlayer({0, 0, 8});
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 20, 10, /*radius=*/1.5f);
  // The shipped stack is light: the throw is a change of speed, whatever the mass.
  templates.back()->GetComponent<Rigidbody>()->set_mass(0.2f);
  e.object->GetComponent<Loot>()->DropLoot();
  for (MoneyStack* s : Stacks()) {
    // The bounds apply to x and z separately, so a corner about 2.1 from the centre is still
    // allowed with a radius of 1.5.
    const Vec3 p = s->transform().position();
    EXPECT_LE(std::abs(p.x), 1.5f);
    EXPECT_LE(std::abs(p.z), 1.5f);
    EXPECT_EQ(p.y, 1);
    const Vec3 v = s->rb->velocity();
    EXPECT_NEAR(glm::length(v), 2, 1e-4);
    // At speed 2, an upward part above 1.5 keeps the throw within about 41 degrees of vertical.
    EXPECT_GT(v.y, 1.5f);
  }
}

TEST_F(LootTest, EachStackTumblesFromItsOwnRandomTurn) {
  PlacedPlayer({0, 0, 8});
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 6, 10, 0);
  e.object->GetComponent<Loot>()->DropLoot();
  const std::vector<MoneyStack*> stacks = Stacks();
  ASSERT_EQ(stacks.size(), 6u);
  for (size_t i = 0; i < stacks.size(); ++i) {
    const Quat turn = stacks[i]->transform().rotation();
    EXPECT_GT(AngleBetween(turn, kIdentity), 1) << "stack " << i << " keeps the template's turn";
    for (size_t j = 0; j < i; ++j)
      EXPECT_GT(AngleBetween(turn, stacks[j]->transform().rotation()), 1) << "stacks " << j << " and " << i;
  }
}

TEST_F(LootTest, WithoutAPlayerEachStackCountsAndIsDestroyedBeforeItsFirstFrame) {
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 3, 10);
  int announced = 0;
  Connection c = MoneyStack::OnMoneyStackAppend.Subscribe([&](int v) { announced += v; });
  e.object->GetComponent<Loot>()->DropLoot();
  // The full 3 x 10 is announced inside DropLoot, before any frame, so the money counts even with
  // nobody to fly to.
  EXPECT_EQ(announced, 30);
  Frames(1);
  EXPECT_TRUE(Stacks().empty());
}

TEST_F(LootTest, ACountOfZeroDropsNothing) {
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 0, 10);
  e.object->GetComponent<Loot>()->DropLoot();
  EXPECT_TRUE(Stacks().empty());
}

TEST_F(LootTest, AStackFliesToWherePlayerStoodWhenTheFlightBeganAndIsThenDestroyed) {
  // Fixes the shared generator's sequence so that its draws repeat from run to run.
  Random::Shared().Seed(7);
  SceneObject* player = PlacedPlayer({0, 0, 6});
  // Stacks without gravity: the flight alone moves them.
  EnemyParts e = MakeEnemy("E", {0, 0, 0}, 100, 1, 10, 0);
  templates.back()->GetComponent<Rigidbody>()->set_useGravity(false);
  e.object->GetComponent<Loot>()->DropLoot();
  // This reference turns false once the object is destroyed, which ends the loop below and shows
  // that the stack is gone.
  Ref<SceneObject> stack(&Stacks().front()->object());
  Frames(90, 0.01);  // 0.9 s: the flight (after 0.6 to 0.8 s) has begun
  // Moves the player aside after the flight has begun; the stack must still arrive at x = 0, not
  // at x = 10.
  player->transform().SetPosition({10, 0, 6});
  Vec3 last{0};
  double gone = 0;
  std::vector<float> scales;  // through the flight
  for (int i = 0; i < 200 && stack; ++i) {
    // Position and scale are read before each step, so after the loop they hold the last values
    // the stack had alive, while gone holds the time of the step that removed it.
    last = stack->transform().position();
    scales.push_back(stack->transform().localScale().x);
    Frames(1, 0.01);
    gone = world.clock().gameTime;
  }
  EXPECT_FALSE(stack);
  ASSERT_GE(scales.size(), 50u);
  EXPECT_LT(scales.back(), 0.05f) << "it shrinks to nothing as it arrives";
  // Ascending when read backwards means the scale never rises from one frame to the next.
  EXPECT_TRUE(std::is_sorted(scales.rbegin(), scales.rend())) << "never growing on the way";
  EXPECT_TRUE(std::any_of(scales.begin(), scales.end(), [](float x) { return x > 0.3f && x < 0.7f; }))
      << "shrinking through the flight, not at its end";
  // The tolerance covers the distance still left on the last frame before arrival.
  EXPECT_NEAR(glm::distance(last, Vec3(0, 0.75f, 6)), 0, 0.06) << last.x << " " << last.y << " " << last.z << " at " << gone;
  // A start after 0.6 to 0.8 s and a flight of one second give an end between 1.6 and 1.8 s; the
  // upper bound allows two more frames of 0.01 s.
  EXPECT_GE(gone, 1.6 - 1e-6);
  EXPECT_LE(gone, 1.8 + 0.02);
}

}  // namespace
}  // namespace rd

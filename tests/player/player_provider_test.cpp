/*
 * Tests the component that places the player and the one that keeps the round's money. The
 * provider tests build a dash player in the combat fixture, let SetupPlayer move it, and then look
 * at the references, the targets, the facing and the forwarded death. The currency tests add money
 * to the round and move it into the saved total, following the raised totals, the in-memory save
 * and the written file. Their save goes to a temporary folder, which has to be set before anything
 * is written.
 */
#include "player/player_provider.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "levels/required_reference.h"
#include "levels/save_data.h"
#include "platform/core/paths.h"
#include "player/player_currency.h"
#include "player/player_kills_recorder.h"
#include "tests/levels/spine_test_support.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

class PlayerProviderTest : public test::CombatTest {
 protected:
  // Runs after the base fixture is constructed, so the world that Add uses already exists.
  PlayerProvider* provider = Add(Detached("Providers", {0, 0, 0}))->AddComponent<PlayerProvider>();
};

TEST_F(PlayerProviderTest, SetupPlayerPlacesTheFirstDashPlayerAndCollectsTheTargetsFromThere) {
  PlayerParts p = MakePlayer({0, 0, 0});
  // Kept to show that the set-up really turned the player, not that it happened to face the right
  // way already.
  const Quat before = p.object->transform().rotation();
  // Activated after the player was created: only the set-up's own Setup collects them.
  MakeTarget("left", {-5, 0, 20});
  MakeTarget("right", {5, 0, 20});
  // From (4, 0, 18) the right target lies at (1, 0, 2), about 2.2 away, and the left one at (-9,
  // 0, 2), about 9.2 away. From the origin both would be equally far, so the facing checked below
  // needs the move to come before the choice of target.
  provider->SetupPlayer({4, 0, 18});
  EXPECT_EQ(provider->Player(), p.provider);
  // The placed player is published twice, on this provider and in a static that outlives it.
  EXPECT_EQ(provider->trPlayer.get(), &p.object->transform());
  EXPECT_EQ(PlayerProvider::playerTransform.get(), &p.object->transform());
  EXPECT_EQ(p.object->transform().position(), Vec3(4, 0, 18));
  EXPECT_EQ(p.dash->targets().size(), 2u);
  // Turned to the nearest target as seen from the start position.
  EXPECT_TRUE(ApproxEqual(p.object->transform().forward(), glm::normalize(Vec3(1, 0, 2))));
  EXPECT_NE(p.object->transform().rotation(), before);
  // Placing leaves both switches off; dashing and turning wait for the Activate calls.
  EXPECT_FALSE(p.dash->dashIsActive());
  EXPECT_FALSE(p.dash->rotateToTarget());
}

TEST_F(PlayerProviderTest, ThePlacedPlayersDeathIsForwardedAndItsSwitchesReachTheDash) {
  PlayerParts p = MakePlayer({0, 0, 0});
  provider->SetupPlayer({0, 0, 0});
  provider->SetupPlayer({0, 0, 1});  // placing again does not forward the death twice
  provider->ActivatePlayerDashBehaviour();
  provider->ActivatePlayerLookAtTarget();
  EXPECT_TRUE(p.dash->dashIsActive());
  EXPECT_TRUE(p.dash->rotateToTarget());
  provider->DisablePlayerDashBehaviour();
  provider->DisablePlayerLookAtTarget();
  EXPECT_FALSE(p.dash->dashIsActive());
  EXPECT_FALSE(p.dash->rotateToTarget());
  int died = 0;
  Connection c = provider->OnDie.Subscribe([&] { ++died; });
  // The same 500 damage is dealt twice. While immune nothing is forwarded; afterwards exactly one
  // death arrives, although SetupPlayer has run twice.
  p.provider->PlayerImmutableFromDamage(true);
  p.health->ApplyDamage(500);
  EXPECT_EQ(died, 0);
  p.provider->PlayerImmutableFromDamage(false);
  p.health->ApplyDamage(500);
  EXPECT_EQ(died, 1);
}

TEST_F(PlayerProviderTest, WithoutADashPlayerThePlacementFails) {
  EXPECT_THROW(provider->SetupPlayer({0, 0, 0}), MissingReference);
  // The failed placement must leave the static empty. It is shared by the tests of one process, so
  // a player placed by an earlier one must not show here either.
  EXPECT_FALSE(PlayerProvider::playerTransform);
}

// Wires a PlayerCurrency to a real SaveData and counts two things: the round totals raised and the
// times the save was updated.
class PlayerCurrencyTest : public ::testing::Test {
 protected:
  PlayerCurrencyTest() {
    world.Service<AppPaths>().dataFolder = data.path().string();
    auto o = std::make_unique<SceneObject>("Currency");
    currency = o->AddComponent<PlayerCurrency>();
    test::SetField(*currency, "_saveData", Ref<SaveData>(&save));
    world.AddRoot(std::move(o));
    totals = currency->OnAddRoundCurrency.Subscribe([this](int total) { raised.push_back(total); });
    saves = save.SaveDataUpdate.Subscribe([this](SaveData&) { ++written; });
  }
  test::TempFolder data;
  log::LogCapture log;
  World world;
  SaveData save;
  PlayerCurrency* currency = nullptr;
  std::vector<int> raised;
  int written = 0;
  // Declared last and so destroyed first, before the vector, the counter and the save that the
  // handlers use.
  Connection totals, saves;
};

// The event carries the running total, 5 and then 10, not the amount just added.
TEST_F(PlayerCurrencyTest, EachAdditionRaisesTheNewRoundTotal) {
  currency->ApplyToRoundCurrency(5);
  currency->ApplyToRoundCurrency(5);
  EXPECT_EQ(raised, (std::vector<int>{5, 10}));
  EXPECT_EQ(currency->EarnedRoundCurrency(), 10);
}

// Sums that would leave the int range stop at its end, both in the round and when the round is
// added to the save.
TEST_F(PlayerCurrencyTest, MoneyPastTheIntRangeStaysAtItsEndInTheRoundAndInTheSave) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* name;
    int saved;
    std::vector<int> stacks;
    int round, total;
  };
  // In the first row kMax - 5 + 10 would be 5 past the end, so the round stays at kMax. In the
  // last, kMin + 1 - 5 would be 4 below the low end, so the save stops at kMin while the round
  // keeps its -5.
  const Case cases[] = {
      {"RoundOverflows", 0, {kMax - 5, 10}, kMax, kMax},
      {"SaveOverflows", kMax - 1, {5}, 5, kMax},
      {"ExactlyTheEnd", kMax - 5, {5}, 5, kMax},
      {"BothOverflow", kMax, {kMax, kMax}, kMax, kMax},
      {"DebtStopsAtTheLowEnd", kMin + 1, {-5}, -5, kMin},
  };
  for (const Case& c : cases) {
    // The saved money is set per row, but the round is not: it starts at 0 because
    // AddRoundCurrencyToSummary emptied it in the row before.
    save.saveDataWrapper.Currency = c.saved;
    raised.clear();
    for (int stack : c.stacks) currency->ApplyToRoundCurrency(stack);
    EXPECT_EQ(raised.back(), c.round) << c.name;
    EXPECT_EQ(currency->EarnedRoundCurrency(), c.round) << c.name;
    currency->AddRoundCurrencyToSummary();
    EXPECT_EQ(save.saveDataWrapper.Currency, c.total) << c.name;
    // Reads the file back, since the value in memory could be right without having been written.
    EXPECT_EQ(data.Json("save_data.json")["Currency"], c.total) << c.name;
  }
}

TEST_F(PlayerCurrencyTest, TheRoundGoesToTheSavedMoneyWithOneWriteAndNoEvent) {
  struct Case {
    int saved, earned;
  };
  // The second case earns nothing and must still write once.
  for (Case c : {Case{40, 10}, Case{40, 0}}) {
    save.saveDataWrapper.Currency = c.saved;
    if (c.earned) currency->ApplyToRoundCurrency(c.earned);
    // Forgets what the addition itself caused, so that the counts below belong to
    // AddRoundCurrencyToSummary alone.
    raised.clear();
    written = 0;
    currency->AddRoundCurrencyToSummary();
    EXPECT_EQ(save.saveDataWrapper.Currency, c.saved + c.earned);
    EXPECT_EQ(written, 1) << "earned " << c.earned;
    EXPECT_EQ(data.Json("save_data.json")["Currency"], c.saved + c.earned);
    EXPECT_EQ(currency->EarnedRoundCurrency(), 0);
    EXPECT_TRUE(raised.empty());
  }
}

}  // namespace
}  // namespace rd

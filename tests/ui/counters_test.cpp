// The combo counter, the level's money counter, the result panel's numbers and coins, and the
// health bar.

#include <gtest/gtest.h>

#include "enemies/enemy_provider.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "player/health.h"
#include "player/player_currency.h"
#include "player/player_kills_recorder.h"
#include "levels/save_data.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "ui/coin_flight_ui.h"
#include "ui/combo_ui.h"
#include "ui/currency_listener_ui.h"
#include "ui/health_bar_ui.h"
#include "ui/level_result_ui.h"

namespace rd {
namespace {

constexpr double kFrame = 0.02;

// Owns the world that the suites below share, and moves it forward frame by frame in real time.
class CountersTest : public ::testing::Test {
 protected:
  void For(double seconds) {
    // Waits by the real clock, so a changed timeScale does not alter how long a test runs. The
    // 1e-9 keeps rounding in the summed frame times from adding a frame, and a length between
    // frames runs over: For(0.15) takes eight steps, 0.16 s.
    const double end = world.clock().realTime + seconds;
    while (world.clock().realTime < end - 1e-9) world.Step(kFrame);
  }
  World world;
};

class ComboUITest : public CountersTest {
 protected:
  ComboUITest() {
    SceneObject* hud = world.CreateObject("Combo");
    // The object stays inactive until the fields below are set, so that the component first
    // becomes active with its slider, text and reset time in place.
    hud->SetActive(false);
    slider = world.CreateObject("Timer", hud)->AddComponent<Slider>();
    text = world.CreateObject("Count", hud)->AddComponent<Text>();
    slider->object().SetActive(false);
    text->object().SetActive(false);
    combo = hud->AddComponent<ComboUI>();
    combo->_timerSlider = slider;
    combo->_comboText = text;
    combo->_resetComboTime = 2;
    hud->SetActive(true);
  }
  Slider* slider = nullptr;
  Text* text = nullptr;
  ComboUI* combo = nullptr;
};

TEST_F(ComboUITest, StrikesWithinTheResetTimeCountUpAndTheComboEndsAfterIt) {
  log::LogCapture log;
  EnemyProvider::OnDashed.Raise();
  EXPECT_TRUE(log.HasInfo("Slider handled Dash"));
  EXPECT_TRUE(slider->object().activeSelf());
  EXPECT_TRUE(text->object().activeSelf());
  EXPECT_EQ(text->text, "1");
  For(1.5);
  // 1.5 s of the 2 s are gone, which leaves 0.25. One frame drains 0.02 / 2 = 0.01, so the
  // tolerance allows for two frames.
  EXPECT_NEAR(slider->value(), 1 - 1.5f / 2, 0.02f) << "the bar drains";
  EnemyProvider::OnDashed.Raise();
  EXPECT_EQ(text->text, "2");
  // By the end of this wait 3.4 s have passed since the first strike but 1.9 s since the second,
  // so the combo lives on only if a strike restarts the timer.
  For(1.9);
  EXPECT_TRUE(text->object().activeSelf()) << "under 2 s since the last strike";
  For(0.2);
  EXPECT_FALSE(text->object().activeSelf());
  EXPECT_FALSE(slider->object().activeSelf());
  EXPECT_EQ(combo->_combo, 0);
  EnemyProvider::OnDashed.Raise();
  EXPECT_EQ(text->text, "1") << "the count restarts";
}

TEST_F(ComboUITest, TheResetTimeIsGameTime) {
  EnemyProvider::OnDashed.Raise();
  // Three real seconds would outlast the 2 s reset time; at half speed they stay under it.
  world.clock().timeScale = 0.5f;
  For(3);  // 1.5 s of game time
  EXPECT_TRUE(text->object().activeSelf());
  EXPECT_EQ(combo->_combo, 1);
}

TEST_F(ComboUITest, AnInactiveComboHearsNothing) {
  combo->object().SetActive(false);
  EnemyProvider::OnDashed.Raise();
  EXPECT_EQ(combo->_combo, 0);
}

TEST_F(ComboUITest, EachStrikePopsTheCountAndItSettlesInRealTime) {
  combo->_popScale = 1.4f;
  // At a tenth of the speed, the 0.36 s that the two waits take are only 0.036 s of game time, so
  // a pop timed by the game clock would still be far from settled.
  world.clock().timeScale = 0.1f;
  EnemyProvider::OnDashed.Raise();
  EXPECT_FLOAT_EQ(text->transform().localScale().x, 1.4f);
  For(0.15);
  EXPECT_LT(text->transform().localScale().x, 1.4f);
  For(0.2);
  EXPECT_FLOAT_EQ(text->transform().localScale().x, 1) << "settled in 0.3 s of real time, slow motion or not";
  EnemyProvider::OnDashed.Raise();
  EXPECT_FLOAT_EQ(text->transform().localScale().y, 1.4f) << "the next strike pops again";
}

// Adds the two sources that the money and kill displays read; nothing is shown until a test builds
// a panel over them.
class MoneyCountersTest : public CountersTest {
 protected:
  MoneyCountersTest() {
    currency = world.CreateObject("RoundMoney")->AddComponent<PlayerCurrency>();
    kills = world.CreateObject("Kills")->AddComponent<PlayerKillsRecorder>();
  }
  PlayerCurrency* currency = nullptr;
  PlayerKillsRecorder* kills = nullptr;
};

TEST_F(MoneyCountersTest, TheLevelsMoneyRollsToEachNewTotalInHalfARealSecond) {
  SceneObject* panel = world.CreateObject("Play");
  panel->SetActive(false);
  auto* label = panel->AddComponent<Text>();
  auto* counter = panel->AddComponent<CurrencyListenerUI>();
  counter->_playerCurrency = currency;
  counter->_currencyAmountText = label;
  // A text other than 0 proves that opening the panel writes the label, before any money comes in.
  label->text = "old";
  panel->SetActive(true);
  EXPECT_EQ(label->text, "0");

  world.clock().timeScale = 0.1f;  // slow motion does not stretch the roll
  currency->ApplyToRoundCurrency(10);
  For(0.2);
  EXPECT_GT(counter->_currencyAmountValue, 0);
  EXPECT_LT(counter->_currencyAmountValue, 10);
  // 0.52 s in all, one frame past the half second, so the roll has had its last write.
  For(0.32);
  EXPECT_EQ(label->text, "10");
  currency->ApplyToRoundCurrency(15);
  For(0.52);
  EXPECT_EQ(label->text, "25");

  panel->SetActive(false);
  panel->SetActive(true);
  // The round still holds 25, so the 0 is the start of a new roll and not a lost sum.
  EXPECT_EQ(label->text, "0") << "each opening starts from 0";
}

TEST_F(MoneyCountersTest, TheResultPanelShowsTheNumbersOfTheMomentItOpens) {
  SceneObject* panel = world.CreateObject("Win");
  panel->SetActive(false);
  auto* money = world.CreateObject("Money", panel)->AddComponent<Text>();
  auto* killed = world.CreateObject("Killed", panel)->AddComponent<Text>();
  auto* result = panel->AddComponent<LevelResultUI>();
  result->_playerCurrency = currency;
  result->_playerKills = kills;
  result->_currencyCountText = money;
  result->_killsCountText = killed;
  world.Step(kFrame);
  currency->ApplyToRoundCurrency(35);
  for (int i = 0; i < 3; ++i) EnemyProvider::OnKilled.Raise();
  // The 35 and the three kills came in while the panel was inactive, so the numbers have to be
  // read from the sources as it opens.
  panel->SetActive(true);
  EXPECT_EQ(money->text, "35");
  EXPECT_EQ(killed->text, "3");
  currency->ApplyToRoundCurrency(5);
  EnemyProvider::OnKilled.Raise();
  EXPECT_EQ(money->text, "35") << "later changes are not followed";
  EXPECT_EQ(killed->text, "3");
}

TEST(HealthBarUITest, ShowsTheHitPointsAgainstThoseAtCreation) {
  World world;
  auto* health = world.CreateObject("Player")->AddComponent<Health>();
  SceneObject* bar = world.CreateObject("Bar");
  bar->SetActive(false);
  auto* slider = bar->AddComponent<Slider>();
  auto* ui = bar->AddComponent<HealthBarUI>();
  ui->_health = health;
  bar->SetActive(true);
  EXPECT_EQ(ui->_slider.get(), slider) << "its own slider when none is set";
  EXPECT_EQ(ui->maxHealthCount, 100);
  EXPECT_EQ(slider->value(), 1);
  // The maximum stays at the 100 hit points found at set-up: 60 damage leaves 40 of 100, a value
  // of 0.4.
  health->ApplyDamage(60);
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);
  bar->SetActive(false);
  health->ApplyDamage(20);
  EXPECT_FLOAT_EQ(slider->value(), 0.2f) << "it follows while hidden too";
}

TEST_F(MoneyCountersTest, WithACountUpTheResultPanelsMoneyRollsFromZeroInRealTime) {
  SceneObject* panel = world.CreateObject("Win");
  panel->SetActive(false);
  auto* money = world.CreateObject("Money", panel)->AddComponent<Text>();
  auto* killed = world.CreateObject("Killed", panel)->AddComponent<Text>();
  auto* result = panel->AddComponent<LevelResultUI>();
  result->_playerCurrency = currency;
  result->_playerKills = kills;
  result->_currencyCountText = money;
  result->_killsCountText = killed;
  result->_countUpSeconds = 0.8f;
  currency->ApplyToRoundCurrency(40);
  EnemyProvider::OnKilled.Raise();
  world.clock().timeScale = 0.1f;
  panel->SetActive(true);
  EXPECT_EQ(money->text, "0");
  EXPECT_EQ(killed->text, "1") << "the kills stand at once";
  For(0.4);
  EXPECT_NE(money->text, "0");
  EXPECT_NE(money->text, "40");
  For(0.42);
  EXPECT_EQ(money->text, "40");

  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_EQ(money->text, "0") << "each opening counts again";
  For(0.1);
  // The roll counts upward, so a smaller number one frame later would mean that two rolls write to
  // the same text in turn.
  const std::string early = money->text;
  For(0.02);
  EXPECT_GE(std::stoi(money->text), std::stoi(early)) << "an earlier roll still writes";
}

// Sets up a saved total of 100 and four coins. With 40 earned, each coin brings 10; they start at
// 0.5, 0.6, 0.7 and 0.8 s and land half a second later, at 1.0 to 1.3 s.
class CoinFlightTest : public MoneyCountersTest {
 protected:
  CoinFlightTest() {
    save.saveDataWrapper.Currency = 100;
    panel = world.CreateObject("Win");
    panel->SetActive(false);
    panel->AddComponent<Canvas>();
    panel->AddComponent<RectTransform>();
    auto place = [&](const char* name, Vec2 at) {
      auto* rt = world.CreateObject(name, panel)->AddComponent<RectTransform>();
      // One shared anchor point for every rect made here, so that the positions given are measured
      // from the same origin.
      rt->anchorMin = rt->anchorMax = Vec2(0);
      rt->sizeDelta = Vec2(60);
      rt->anchoredPosition = at;
      return rt;
    };
    from = place("Money", {300, 1000});
    to = place("TotalCoin", {1000, 1850});
    total = world.CreateObject("Total", panel)->AddComponent<Text>();
    flight = panel->AddComponent<CoinFlightUI>();
    flight->_playerCurrency = currency;
    flight->_saveData = &save;
    flight->_from = from;
    flight->_to = to;
    flight->_totalText = total;
    // The coins are placed away from _from and left active, so the flight itself has to hide them
    // and put them at the start.
    for (int i = 0; i < 4; ++i) flight->_coins.emplace_back(place("Coin", {0, 0}));
    flight->_delay = 0.5f;
    flight->_stagger = 0.1f;
    flight->_flightSeconds = 0.5f;
  }
  // A coin counts as flying while its object is active; waiting and landed coins are hidden.
  int Flying() const {
    int n = 0;
    for (const Ref<RectTransform>& c : flight->_coins) n += c->object().activeSelf();
    return n;
  }
  SaveData save;
  SceneObject* panel = nullptr;
  RectTransform *from = nullptr, *to = nullptr;
  Text* total = nullptr;
  CoinFlightUI* flight = nullptr;
};

TEST_F(CoinFlightTest, CoinsFlyFromTheRoundsMoneyToTheTotalWhichCountsUpAsTheyLand) {
  currency->ApplyToRoundCurrency(40);
  world.clock().timeScale = 0.1f;  // real time: slow motion does not hold the coins
  panel->SetActive(true);
  EXPECT_EQ(total->text, "100") << "the saved total first";
  EXPECT_EQ(Flying(), 0);
  For(0.4);
  EXPECT_EQ(Flying(), 0) << "none before the delay";
  For(0.2);
  ASSERT_GE(Flying(), 1);
  RectTransform& first = *flight->_coins.front();
  const float before = glm::distance(first.ScreenRect().center(), to->ScreenRect().center());
  EXPECT_LT(before, glm::distance(from->ScreenRect().center(), to->ScreenRect().center()) + 1);
  For(0.2);
  const float later = glm::distance(first.ScreenRect().center(), to->ScreenRect().center());
  EXPECT_LT(later, before) << "the coin does not fly to the total";
  EXPECT_EQ(total->text, "100");
  // 1.02 s after opening: the first coin is down and the second lands at 1.1 s, so exactly one
  // share of 10 is added.
  For(0.22);
  EXPECT_EQ(total->text, "110") << "the first coin landed with its share";
  EXPECT_FALSE(first.object().activeSelf()) << "a landed coin hides";
  For(0.5);
  EXPECT_EQ(total->text, "140");
  EXPECT_EQ(Flying(), 0);
  EXPECT_TRUE(flight->done());

  // The saved total is still 100 and the round still holds 40, so the display starts over from the
  // saved number.
  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_EQ(total->text, "100") << "opened again, the coins fly again";
  EXPECT_FALSE(flight->done());
}

TEST_F(CoinFlightTest, WithNothingEarnedNoCoinFliesAndTheTotalStands) {
  panel->SetActive(true);
  EXPECT_EQ(total->text, "100");
  // Two seconds, longer than a full flight of four coins, checked in each frame so that a coin
  // shown for a single frame is caught too.
  for (int i = 0; i < 100; ++i) {
    world.Step(kFrame);
    ASSERT_EQ(Flying(), 0);
  }
  EXPECT_EQ(total->text, "100");
  EXPECT_TRUE(flight->done());
}

TEST(HealthBarUITest, AHudBarShowsDuringPlayOnlyOnceThePlayerIsHurt) {
  World world;
  auto* health = world.CreateObject("Player")->AddComponent<Health>();
  SceneObject* hud = world.CreateObject("Hud");
  hud->AddComponent<Canvas>();
  SceneObject* bar = world.CreateObject("Bar", hud);
  bar->SetActive(false);
  bar->AddComponent<Slider>();
  auto* ui = bar->AddComponent<HealthBarUI>();
  ui->_health = health;
  bar->SetActive(true);
  EXPECT_FALSE(bar->activeSelf()) << "a HUD bar comes hidden";
  // SetShown(true) is remembered though the bar stays hidden: the damage below brings it up
  // without another call.
  ui->SetShown(true);
  EXPECT_FALSE(bar->activeSelf()) << "full hit points say nothing";
  health->ApplyDamage(10);
  EXPECT_TRUE(bar->activeSelf()) << "the first damage shows it";
  ui->SetShown(false);
  EXPECT_FALSE(bar->activeSelf());
  // No damage comes between the two calls, so the bar goes by the earlier hurt.
  ui->SetShown(true);
  EXPECT_TRUE(bar->activeSelf()) << "once hurt it stays up during play";
}

}  // namespace
}  // namespace rd

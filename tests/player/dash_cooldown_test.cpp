// The dash cooldown at the frame rates a phone or a window runs at: a tap a frame before the
// cooldown is over is refused and one exactly a cooldown after the end of the dash starts
// the next, wherever in the run the dash fell.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/dash_behaviour.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

struct CooldownCase {
  int fps;
  float cooldown;
  int framesBefore;  // frames past the first cooldown before the first tap: where the dash falls
};

std::string Name(const testing::TestParamInfo<CooldownCase>& info) {
  const CooldownCase& c = info.param;
  return std::to_string(c.fps) + "fps_" + std::to_string(static_cast<int>(c.cooldown * 1000)) + "ms_after" +
         std::to_string(c.framesBefore);
}

class DashCooldownTable : public test::CombatTest, public testing::WithParamInterface<CooldownCase> {};

TEST_P(DashCooldownTable, ATapExactlyOneCooldownAfterADashStartsTheNext) {
  const CooldownCase& c = GetParam();
  const double dt = 1.0 / c.fps;
  const int cooldownFrames = static_cast<int>(c.cooldown * static_cast<float>(c.fps) + 0.5f);
  MakeTarget("a", {0, 0, 40});  // far beyond one dash: it stays the target
  PlayerParts p = MakePlayer({0, 0, 0}, true, 5, 20, c.cooldown);
  int begins = 0;
  const Connection counting = p.dash->OnDashBegin.Subscribe([&] { ++begins; });
  p.dash->SetDashActive(true);
  Frames(cooldownFrames + c.framesBefore, dt);  // the first cooldown runs from game time 0
  Tap(dt);
  ASSERT_EQ(begins, 1);
  while (p.dash->onDash()) Frames(1, dt);  // the frame the dash ended in is the stamp's
  Frames(cooldownFrames - 2, dt);
  Tap(dt);
  EXPECT_EQ(begins, 1) << "one frame before the cooldown is over";
  Tap(dt);
  EXPECT_EQ(begins, 2) << "exactly one cooldown after the dash ended";
}

std::vector<CooldownCase> Cases() {
  std::vector<CooldownCase> cases;
  for (int fps : {30, 50, 60, 120, 144})
    for (float cooldown : {0.25f, 0.5f, 1.0f})
      for (int before : {0, 7, 61, 1000}) cases.push_back({fps, cooldown, before});
  for (int before : {3, 29, 400}) cases.push_back({60, 0.2f, before});  // a float setting with no exact value
  return cases;
}

INSTANTIATE_TEST_SUITE_P(FrameRates, DashCooldownTable, testing::ValuesIn(Cases()), Name);

}  // namespace
}  // namespace rd

// The win panel of a level with a health bar (level 6), drawn offscreen by the window front
// end after the bot has won the level: the bar of play is hidden, neither active nor drawn
// over the panel. The PNG stays in the build folder for a person to look at.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "tests/app/screenshot/png.h"
#include "tests/app/screenshot/shipped_game.h"
#include "ui/health_bar_ui.h"
#include "ui/level_result_ui.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using test::Png;

class WinPanelShotTest : public test::ShippedGameShot {
 protected:
  static constexpr int kLevel = 6;

  // The initial record at level 6, in the shipped order.
  void WriteSave(const fs::path& content) override {
    using nlohmann::json;
    json asset = json::parse(std::ifstream(content / "assets" / "SaveData.json"));
    json wrapper = asset["fields"]["saveDataWrapper"];
    wrapper["Level"] = kLevel;
    wrapper["levelsData"]["needShuffle"] = false;
    std::ofstream(data_ / "save_data.json") << wrapper.dump(2);
  }

  std::vector<HealthBarUI*> HealthBars() const {
    std::vector<HealthBarUI*> bars;
    for (const auto& scene : world.scenes())
      for (const auto& root : scene->roots()) root->GetComponentsInChildren(bars, /*includeInactive=*/true);
    // The HUD's bars only: those over the enemies go with them.
    std::erase_if(bars, [](HealthBarUI* bar) { return Canvas::Of(bar->object()) == nullptr; });
    return bars;
  }
};

TEST_F(WinPanelShotTest, TheHealthBarDoesNotShowOverTheWinPanel) {
  ASSERT_FALSE(HealthBars().empty()) << "level " << kLevel << " has no health bar";
  ASSERT_TRUE(WinTheLevelWithTheBot()) << "the bot did not win level " << kLevel;
  Png png(Shot("win_panel_no_health_bar.png"));
  ASSERT_TRUE(png.ok()) << IMG_GetError();

  bool resultShown = false;
  std::vector<LevelResultUI*> results;
  world.FindObjectsOfType(results);
  for (LevelResultUI* r : results) resultShown = resultShown || r->isActiveAndEnabled();
  ASSERT_TRUE(resultShown) << "no result panel shows after the win";

  const std::vector<HealthBarUI*> bars = HealthBars();
  ASSERT_FALSE(bars.empty());
  Input& input = world.Service<Input>();
  const float sx = static_cast<float>(png.width()) / input.screenSize().x;
  const float sy = static_cast<float>(png.height()) / input.screenSize().y;
  for (HealthBarUI* bar : bars) {
    EXPECT_FALSE(bar->object().activeInHierarchy()) << "the health bar is active over the win panel";
    Slider* slider = bar->_slider.get();
    auto* rt = bar->GetComponent<RectTransform>();
    ASSERT_TRUE(slider && rt);
    // Where the bar would be drawn: few of its pixels have the bar's colours.
    const Rect r = rt->ScreenRect(input.screenSize());
    int like = 0, total = 0;
    for (int y = static_cast<int>(static_cast<float>(png.height()) - r.max.y * sy); y < static_cast<int>(static_cast<float>(png.height()) - r.min.y * sy); ++y)
      for (int x = static_cast<int>(r.min.x * sx); x < static_cast<int>(r.max.x * sx); ++x, ++total)
        like += png.At(x, y).Distance(slider->color) <= 24 || png.At(x, y).Distance(slider->backgroundColor) <= 12;
    ASSERT_GT(total, 100);
    EXPECT_LT(like, total / 4) << "the bar's region shows the bar's colours";
  }
}

}  // namespace
}  // namespace rd::app

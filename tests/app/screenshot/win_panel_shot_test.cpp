// The win panel of a level with a health bar (level 6), drawn offscreen by the window front
// end after the bot has won the level: the bar of play is hidden, neither active nor drawn
// over the panel; the panel names the level, keeps the scene visible behind it and writes no
// text over the player. The PNGs stay in the build folder for a person to look at.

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
#include "platform/camera/camera.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "levels/save_data.h"
#include "player/player_currency.h"
#include "player/player_provider.h"
#include "ui/coin_flight_ui.h"
#include "ui/health_bar_ui.h"
#include "ui/level_result_ui.h"
#include "ui/level_title_ui.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using test::Pixel;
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

TEST_F(WinPanelShotTest, TheWinPanelNamesTheLevelOverTheDimmedSceneAndKeepsTextOffThePlayer) {
  ASSERT_TRUE(WinTheLevelWithTheBot()) << "the bot did not win level " << kLevel;
  Frames(60);  // the coins have landed
  Png png(Shot("win_panel_level.png"));
  ASSERT_TRUE(png.ok()) << IMG_GetError();
  Input& input = world.Service<Input>();
  const Vec2 screen = input.screenSize();
  auto at = [&](Vec2 p) {
    return png.At(static_cast<int>(p.x / screen.x * static_cast<float>(png.width())),
                  static_cast<int>((1 - p.y / screen.y) * static_cast<float>(png.height())));
  };

  std::vector<LevelTitleUI*> titles;
  world.FindObjectsOfType(titles);
  const Text* heading = nullptr;
  for (LevelTitleUI* t : titles)
    if (t->_text && t->_text->text.find("COMPLETE") != std::string::npos) heading = t->_text.get();
  ASSERT_NE(heading, nullptr) << "no heading on the win panel";
  EXPECT_EQ(heading->text, "LEVEL " + std::to_string(kLevel) + " COMPLETE");
  // The heading is drawn: light glyph pixels in its rect.
  const Rect headingRect = heading->GetComponent<RectTransform>()->ScreenRect(screen);
  int glyphs = 0;
  for (float y = headingRect.min.y; y < headingRect.max.y; y += 2)
    for (float x = headingRect.min.x; x < headingRect.max.x; x += 2) glyphs += at({x, y}).Distance(heading->color) <= 30;
  EXPECT_GT(glyphs, 200) << "the heading is not drawn";

  // The coins have flown: the total shown is the saved one plus the round's money.
  auto* flight = world.FindObjectOfType<CoinFlightUI>();
  ASSERT_NE(flight, nullptr);
  EXPECT_TRUE(flight->done());
  EXPECT_EQ(flight->shownTotal(), flight->_saveData->saveDataWrapper.Currency + flight->_playerCurrency->EarnedRoundCurrency());
  EXPECT_GT(flight->_playerCurrency->EarnedRoundCurrency(), 0);

  // No text of the panel over the player's body (its rig's parts on screen, with a margin).
  const Camera* camera = Camera::Main(world);
  Transform* player = PlayerProvider::playerTransform.get();
  ASSERT_TRUE(camera && player);
  SceneObject* rig = &player->object();
  for (const auto& child : player->object().children())
    if (child->name() == "Rig") rig = child.get();
  std::vector<MeshRenderer*> parts;
  rig->GetComponentsInChildren(parts);
  ASSERT_FALSE(parts.empty());
  Rect body{Vec2(1e9f), Vec2(-1e9f)};
  for (MeshRenderer* part : parts) {
    const Vec3 p = camera->WorldToScreenPoint(part->transform().position());
    body.min = glm::min(body.min, Vec2(p.x, p.y) - Vec2(40));
    body.max = glm::max(body.max, Vec2(p.x, p.y) + Vec2(40));
  }
  std::vector<Text*> texts;
  world.FindObjectsOfType(texts);
  int onPanel = 0;
  for (Text* t : texts) {
    if (!t->isActiveAndEnabled() || t->text.empty() || t->color.a <= 0) continue;
    const Rect r = t->GetComponent<RectTransform>()->ScreenRect(screen);
    const bool over = r.min.x < body.max.x && body.min.x < r.max.x && r.min.y < body.max.y && body.min.y < r.max.y;
    EXPECT_FALSE(over) << "\"" << t->text << "\" over the player";
    ++onPanel;
  }
  EXPECT_GE(onPanel, 4);

  // The scene shows through, dimmed: around the player the picture is neither the bare veil
  // nor as bright as the scene itself.
  const Image* veil = nullptr;
  std::vector<Image*> images;
  world.FindObjectsOfType(images);
  for (Image* image : images)
    if (image->object().name() == "WinPanel") veil = image;
  ASSERT_NE(veil, nullptr);
  EXPECT_GE(veil->color.a, 0.3f);
  EXPECT_LE(veil->color.a, 0.65f);
  int lo = 255, hi = 0;
  for (float y = body.min.y; y < body.max.y; y += 3)
    for (float x = body.min.x; x < body.max.x; x += 3) {
      const Pixel p = at({x, y});
      lo = std::min(lo, (p.r + p.g + p.b) / 3);
      hi = std::max(hi, (p.r + p.g + p.b) / 3);
    }
  EXPECT_GT(hi - lo, 25) << "the player and the floor do not show through the panel";
}

}  // namespace
}  // namespace rd::app

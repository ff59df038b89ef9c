// The settings panel open over the start panel, drawn by the real front end offscreen: a
// click on the panel's body where the start button lies under it stays on the panel. The
// game does not start and the player does not dash; the PNG stays in the build folder for
// a person to look at.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "flow/game_behaviour.h"
#include "flow/prepare.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "player/dash_player_provider.h"
#include "tests/app/screenshot/png.h"
#include "tests/app/screenshot/shipped_game.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using test::Png;

class SettingsPanelShotTest : public test::ShippedGameShot {
 public:
  void SetUp() override {
    ShippedGameShot::SetUp();
    if (IsSkipped()) return;
    dashed_ = DashPlayerProvider::OnPlayerDashed.Subscribe([this] { ++dashes; });
  }
  Rect ScreenRectOf(const SceneObject& o) {
    return o.GetComponent<RectTransform>()->ScreenRect(world.Service<Input>().screenSize());
  }
  SceneObject* ActiveNamed(const std::string& name) {
    SceneObject* found = nullptr;
    world.VisitActive([&](SceneObject& o) {
      if (o.name() == name) found = &o;
      return !found;
    });
    return found;
  }
  GameState* State() {
    auto* game = world.FindObjectOfType<GameBehaviour>();
    return game ? game->currentState() : nullptr;
  }
  Button* StartButton() { return world.Service<UiSystem>().FindButtonBoundTo("StartGame"); }

  int dashes = 0;

 private:
  Connection dashed_;
};

TEST_F(SettingsPanelShotTest, AClickOnTheOpenPanelOverTheStartButtonStaysOnThePanel) {
  ASSERT_NE(dynamic_cast<Prepare*>(State()), nullptr);
  Button* settings = world.Service<UiSystem>().FindButtonNamed("SettingsButton");
  ASSERT_NE(settings, nullptr);
  Click(ScreenRectOf(settings->object()).center());
  Frames(60);  // the panel pops up
  SceneObject* panel = ActiveNamed("SettingsPanel");
  ASSERT_NE(panel, nullptr) << "the settings button did not open the panel";
  Button* start = StartButton();
  ASSERT_NE(start, nullptr);

  // A point of the panel's body over the start button, clear of the panel's own buttons.
  const Rect panelRect = ScreenRectOf(*panel);
  const Rect startRect = ScreenRectOf(start->object());
  std::vector<Button*> buttons;
  world.FindObjectsOfType(buttons);
  std::optional<Vec2> body;
  for (float y = startRect.max.y - 4; y > startRect.min.y && !body; y -= 4)
    for (float x = startRect.center().x; x > startRect.min.x && !body; x -= 4) {
      const Vec2 p{x, y};
      if (!panelRect.Contains(p)) continue;
      bool onAButton = false;
      for (Button* b : buttons) onAButton |= b != start && b->isActiveAndEnabled() && ScreenRectOf(b->object()).Contains(p);
      if (!onAButton) body = p;
    }
  ASSERT_TRUE(body) << "the settings panel does not cover the start button anywhere";

  const int dashesBefore = dashes;
  Click(*body);
  Frames(30);
  EXPECT_NE(dynamic_cast<Prepare*>(State()), nullptr) << "the click reached the start button under the panel";
  EXPECT_EQ(StartButton(), start) << "the start panel closed";
  EXPECT_EQ(ActiveNamed("SettingsPanel"), panel) << "the settings panel closed";
  EXPECT_EQ(dashes, dashesBefore) << "the click dashed";

  const std::string path = (fs::path(RAGDASH_SHOT_DIR) / "settings_panel_tap.png").string();
  std::string why;
  ASSERT_TRUE(front->Screenshot(path, &why)) << why;
  Png png(path);
  ASSERT_TRUE(png.ok()) << IMG_GetError();
  // The panel is drawn over the button (looked at left of the click, clear of the hand
  // that marks the finger); the button shows beside it.
  const Vec2 size = world.Service<Input>().screenSize();
  auto at = [&](Vec2 screen) {
    return png.At(static_cast<int>(screen.x / size.x * static_cast<float>(png.width())),
                  static_cast<int>((1 - screen.y / size.y) * static_cast<float>(png.height())));
  };
  const Color buttonColor = start->GetComponent<Image>()->color;
  const Color panelColor = panel->GetComponent<Image>()->color;
  const Vec2 overButton{startRect.min.x + 20, body->y};
  ASSERT_TRUE(panelRect.Contains(overButton));
  EXPECT_LE(at(overButton).Distance(panelColor), 40) << "the panel does not show over the start button";
  EXPECT_GT(at(overButton).Distance(buttonColor), 100);
  const Vec2 belowPanel{startRect.min.x + 30, (startRect.min.y + panelRect.min.y) * 0.5f};
  ASSERT_LT(belowPanel.y, panelRect.min.y);
  EXPECT_LE(at(belowPanel).Distance(buttonColor), 30) << "the start button does not show beside the panel";
}

}  // namespace
}  // namespace rd::app

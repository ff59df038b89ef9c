// The settings panel open over the start panel, drawn by the real front end offscreen. It
// is modal: a click on the card's body where the start button lies under it, or on the part
// of the start button the card leaves uncovered, stays on the panel. The game does not
// start and the player does not dash; the PNG stays in the build folder for a person to
// look at.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/front_end.h"
#include "flow/game_behaviour.h"
#include "flow/prepare.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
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

TEST_F(SettingsPanelShotTest, ClicksOnTheStartButtonUnderTheOpenPanelStayOnThePanel) {
  ASSERT_NE(dynamic_cast<Prepare*>(State()), nullptr);
  Button* settings = world.Service<UiSystem>().FindButtonNamed("SettingsButton");
  ASSERT_NE(settings, nullptr);
  Click(ScreenRectOf(settings->object()).center());
  Frames(60);  // the panel pops up
  SceneObject* panel = ActiveNamed("SettingsPanel");
  ASSERT_NE(panel, nullptr) << "the settings button did not open the panel";
  SceneObject* card = panel->FindChild("Card");
  ASSERT_NE(card, nullptr);
  Button* start = StartButton();
  ASSERT_NE(start, nullptr);

  // A point of the card's body over the start button, clear of the panel's own buttons.
  const Rect panelRect = ScreenRectOf(*card);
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

  const Vec2 belowPanel{startRect.min.x + 30, (startRect.min.y + panelRect.min.y) * 0.5f};
  ASSERT_LT(belowPanel.y, panelRect.min.y) << "the card covers the whole start button";
  const int dashesBefore = dashes;
  for (const auto& [where, point] : {std::pair{"the card over the start button", *body}, std::pair{"the start button beside the card", belowPanel}}) {
    SCOPED_TRACE(where);
    Click(point);
    Frames(30);
    EXPECT_NE(dynamic_cast<Prepare*>(State()), nullptr) << "the click reached the start button under the panel";
    EXPECT_EQ(StartButton(), start) << "the start panel closed";
    EXPECT_EQ(ActiveNamed("SettingsPanel"), panel) << "the settings panel closed";
    EXPECT_EQ(dashes, dashesBefore) << "the click dashed";
  }

  const std::string path = (fs::path(RAGDASH_SHOT_DIR) / "settings_panel_tap.png").string();
  std::string why;
  ASSERT_TRUE(front->Screenshot(path, &why)) << why;
  Png png(path);
  ASSERT_TRUE(png.ok()) << IMG_GetError();
  // The card is drawn over the button (looked at left of the click, clear of the hand
  // that marks the finger); the button shows beside it, dimmed by the panel's backdrop.
  const Vec2 size = world.Service<Input>().screenSize();
  auto at = [&](Vec2 screen) {
    return png.At(static_cast<int>(screen.x / size.x * static_cast<float>(png.width())),
                  static_cast<int>((1 - screen.y / size.y) * static_cast<float>(png.height())));
  };
  const Color buttonColor = start->GetComponent<Image>()->color;
  const Color panelColor = card->GetComponent<Image>()->color;
  const Vec2 overButton{startRect.min.x + 20, body->y};
  ASSERT_TRUE(panelRect.Contains(overButton));
  EXPECT_LE(at(overButton).Distance(panelColor), 40) << "the panel does not show over the start button";
  EXPECT_GT(at(overButton).Distance(buttonColor), 100);
  const Color backdrop = panel->GetComponent<RawImage>()->color;
  const Color dimmedButton = Lerp(buttonColor, {backdrop.r, backdrop.g, backdrop.b, 1}, backdrop.a);
  EXPECT_LE(at(belowPanel).Distance(dimmedButton), 30) << "the start button does not show dimmed beside the panel";
  EXPECT_GT(at(belowPanel).Distance(buttonColor), 60) << "the backdrop does not dim the screen";
}

}  // namespace
}  // namespace rd::app

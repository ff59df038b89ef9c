// Presses on an open panel: its raycast-target images keep them from the buttons under it,
// from the floating joystick under everything and from the game.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/text.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rd {
namespace {

// The shape of the main menu: a floating joystick over the whole screen, the start button
// in the middle and, drawn over it, a settings panel with its own close button, whose
// label is a raycast target.
class PanelHitTest : public test::UiFixture {
 public:
  PanelHitTest() {
    SceneObject* area = Element("Joystick", kScreen * 0.5f, kScreen);
    stick = area->AddComponent<Joystick>();
    stick->mode = JoystickMode::Floating;
    start = Element("Start", {500, 1000}, {200, 100})->AddComponent<Button>();
    panelObject = Element("Panel", {500, 1100}, {800, 400});  // (100, 900)-(900, 1300)
    panel = panelObject->AddComponent<Image>();
    panelTitle = Element("Title", {400, 100}, {600, 150}, panelObject)->AddComponent<Text>();  // over Start
    SceneObject* closeObject = Element("Close", {400, 350}, {200, 80}, panelObject);  // (400, 1210)-(600, 1290)
    close = closeObject->AddComponent<Button>();
    closeLabel = Element("Label", {100, 40}, {100, 40}, closeObject)->AddComponent<Text>();  // (450, 1230)-(550, 1270)
    closeLabel->raycastTarget = true;
    started = start->OnClicked.Subscribe([this] { clicked += "start"; });
    closed = close->OnClicked.Subscribe([this] { clicked += "close"; });
  }

  Joystick* stick = nullptr;
  Button* start = nullptr;
  SceneObject* panelObject = nullptr;
  Image* panel = nullptr;
  Text* panelTitle = nullptr;
  Button* close = nullptr;
  Text* closeLabel = nullptr;
  std::string clicked;
  Connection started, closed;
};

struct PanelPress {
  const char* name;
  std::function<void(PanelHitTest&)> arrange;
  Vec2 at;
  const char* clicks;  // the buttons that clicked, in order
  bool overUi;         // the press is the UI's alone: the game sees no tap
  bool stickHeld;
};

class PanelPresses : public PanelHitTest, public ::testing::WithParamInterface<PanelPress> {};

TEST_P(PanelPresses, GoToTheTopmostElementAndOnlyTheJoystickSharesThemWithTheGame) {
  const PanelPress& p = GetParam();
  if (p.arrange) p.arrange(*this);
  Down(p.at);
  Frame();
  EXPECT_EQ(input.pointerOverUi(), p.overUi);
  EXPECT_EQ(input.pointerPressedOnGame(), !p.overUi);
  EXPECT_EQ(stick->held(), p.stickHeld);
  Up(p.at);
  Frame();
  EXPECT_EQ(clicked, p.clicks);
  // A press and its release in one frame answer the same.
  clicked.clear();
  Down(p.at);
  Up(p.at);
  Frame();
  EXPECT_EQ(clicked, p.clicks);
  EXPECT_EQ(input.pointerPressedOnGame(), !p.overUi);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, PanelPresses,
    ::testing::Values(
        PanelPress{"OnThePanelOverTheHiddenButton", nullptr, {500, 1000}, "", true, false},
        PanelPress{"OnThePanelAwayFromAnyButton", nullptr, {150, 1250}, "", true, false},
        PanelPress{"OnThePanelsButton", nullptr, {420, 1220}, "close", true, false},
        PanelPress{"OnARaycastLabelOfThePanelsButton", nullptr, {500, 1250}, "close", true, false},
        PanelPress{"PanelClosed", [](PanelHitTest& t) { t.panelObject->SetActive(false); }, {500, 1000}, "start", true, false},
        PanelPress{"PanelImageNotARaycastTarget", [](PanelHitTest& t) { t.panel->raycastTarget = false; }, {500, 1000}, "start", true, false},
        PanelPress{"PanelImageDisabled", [](PanelHitTest& t) { t.panel->set_enabled(false); }, {500, 1000}, "start", true, false},
        PanelPress{"ATitleThatIsATargetTakesItToo",
                   [](PanelHitTest& t) {
                     t.panel->raycastTarget = false;
                     t.panelTitle->raycastTarget = true;
                   },
                   {500, 1000}, "", true, false},
        PanelPress{"OffThePanelOnTheJoystick", nullptr, {500, 500}, "", false, true},
        PanelPress{"AnImageOnTheJoysticksObjectSharesLikeIt",
                   [](PanelHitTest& t) { t.stick->object().AddComponent<Image>(); }, {500, 500}, "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelHitTest, TheUiMarkLastsOnlyUntilTheNextPress) {
  Down({500, 1000});  // on the panel
  Up({500, 1000});
  Down({500, 500});   // the next frame's press, on the joystick
  Up({500, 500});
  Frame();
  EXPECT_TRUE(input.pointerOverUi());
  Frame();
  EXPECT_FALSE(input.pointerOverUi());
  EXPECT_TRUE(input.pointerPressedOnGame());
}

}  // namespace
}  // namespace rd

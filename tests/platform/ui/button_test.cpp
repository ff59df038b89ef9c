/*
 * Drives buttons as a player and as a script would. Pointer tests queue Down, Move and Up through
 * the fixture and let Frame process them; script tests call ui.Press or ui.Click, which need no
 * frame. A click first runs the calls wired into onClick, then the listeners subscribed to
 * OnClicked, and both append to one log, so comparing the log checks order and count together. The
 * cases cover where a press counts, what makes a button unclickable, which target on top wins, and
 * listeners that throw or go away.
 */
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/ui/joystick.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rd {
namespace {

// A scene-wired click target.
class Receiver : public Behaviour {
 public:
  std::vector<std::string>* log = nullptr;
  void StartGame() { log->push_back("wired"); }
  void Explode() { throw std::runtime_error("wired call failed"); }
  template <class F>
  static void Describe(F& f) {
    f.Op("StartGame", &Receiver::StartGame);
    f.Op("Explode", &Receiver::Explode);
  }
};

class ButtonTest : public test::UiFixture {
 public:
  // Runs for each test, so the type is registered with the global registry again and again under
  // the same name. The connection is kept in a member so that the listener lasts as long as the
  // fixture.
  ButtonTest() {
    TypeRegistry::Global().Register<Receiver>("UiTestReceiver");
    buttonObject = Element("Start", kCenter, {200, 100});
    button = buttonObject->AddComponent<Button>();
    clicks = button->OnClicked.Subscribe([this] { log.push_back("clicked"); });
  }

  // Wires the button's onClick to a receiver's StartGame.
  void Wire(Button& b) {
    auto* r = world.CreateObject("receiver")->AddComponent<Receiver>();
    r->log = &log;
    b.onClick.calls.push_back({Ref<Component>(r), "StartGame"});
  }

  // Counts whole entries that match exactly, ignoring their order.
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }

  static constexpr Vec2 kCenter{500, 1000};  // the button spans (400, 950)-(600, 1050)
  SceneObject* buttonObject = nullptr;
  Button* button = nullptr;
  std::vector<std::string> log;
  Connection clicks;
};

struct PointerPath {
  const char* name;
  Vec2 down;
  std::vector<Vec2> moves;
  Vec2 up;
  // When true, press and release both arrive before a single Frame, as in a very quick tap.
  bool upInSameFrame;
  int clicks;
};

class ButtonPointer : public ButtonTest, public ::testing::WithParamInterface<PointerPath> {};

TEST_P(ButtonPointer, PressAndReleaseInsideClickOnce) {
  const PointerPath& p = GetParam();
  Down(p.down);
  if (!p.upInSameFrame) Frame();
  for (Vec2 m : p.moves) {
    Move(m);
    Frame();
  }
  Up(p.up);
  Frame();
  // One frame more than the click needs, so a click reported twice would be counted.
  Frame();
  EXPECT_EQ(Count("clicked"), p.clicks);
}

// Press and release must both be on the button, and the corners count as inside. What happens in
// between does not matter: sliding off to (500, 1500) and back still clicks, because the release
// is what is judged.
INSTANTIATE_TEST_SUITE_P(
    Ui, ButtonPointer,
    ::testing::Values(PointerPath{"TapInsideInOneFrame", {500, 1000}, {}, {500, 1000}, true, 1},
                      PointerPath{"HoldInsideThenRelease", {450, 960}, {}, {590, 1040}, false, 1},
                      PointerPath{"OnTheEdge", {400, 950}, {}, {600, 1050}, false, 1},
                      PointerPath{"PressOutsideReleaseInside", {300, 1000}, {}, {500, 1000}, false, 0},
                      PointerPath{"PressInsideReleaseOutside", {500, 1000}, {}, {500, 1200}, false, 0},
                      PointerPath{"SlideOffAndBack", {500, 1000}, {{500, 1500}, {520, 1010}}, {520, 1010}, false, 1},
                      PointerPath{"TapOutside", {100, 100}, {}, {100, 100}, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, WiredCallsRunBeforeCodeListenersAndThePressIsTheUisNotTheGames) {
  Wire(*button);
  Down(kCenter);
  Up(kCenter);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"wired", "clicked"}));
  // The pointer did go down (a marker that follows the finger sees it), but not on the game.
  EXPECT_TRUE(input.pointerPressed());
  EXPECT_TRUE(input.pointerOverUi());
  EXPECT_FALSE(input.pointerPressedOnGame());
}

// Takes the fixture as an argument, since the parameters are built before any test object exists.
struct Spoil {
  const char* name;
  std::function<void(ButtonTest&)> apply;
};

class UnclickableButton : public ButtonTest, public ::testing::WithParamInterface<Spoil> {};

TEST_P(UnclickableButton, NeitherPointerNorScriptClicksIt) {
  // Wired so that both script lookups have something to find, by operation and by object name;
  // each must fail because of the spoiled state, not because of a missing binding.
  Wire(*button);
  GetParam().apply(*this);
  Down(kCenter);
  Up(kCenter);
  Frame();
  EXPECT_FALSE(ui.Click(*button));
  EXPECT_FALSE(ui.Press("StartGame"));
  EXPECT_FALSE(ui.Press("Start"));
  EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ui, UnclickableButton,
    ::testing::Values(Spoil{"ObjectInactive", [](ButtonTest& t) { t.buttonObject->SetActive(false); }},
                      Spoil{"PanelInactive", [](ButtonTest& t) { t.canvasObject->SetActive(false); }},
                      Spoil{"ComponentDisabled", [](ButtonTest& t) { t.button->set_enabled(false); }},
                      Spoil{"NotInteractable", [](ButtonTest& t) { t.button->interactable = false; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A menu that listens to a button from code and stops listening when it is destroyed.
class MenuListener : public Behaviour {
 public:
  // The callback holds this and the log pointer, so the log must outlive the listener. The
  // connection is a member, so the subscription ends with the object and no later click reaches a
  // dead menu.
  void Listen(Button& b, std::vector<std::string>& log) {
    log_ = &log;
    connection_ = b.OnClicked.Subscribe([this] { log_->push_back("menu"); });
  }

 private:
  std::vector<std::string>* log_ = nullptr;
  Connection connection_;
};

// One parameter throws an exception type, the other a plain int, which a handler for
// std::exception alone would let through.
struct Failure {
  const char* name;
  std::function<void()> fail;
};

class ThrowingClickListener : public ButtonTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ThrowingClickListener, FailsAloneAndLaterClicksReachOnlyLiveListeners) {
  log::LogCapture capture;
  // Subscribed between the fixture's listener and the menu's. With "menu" in the log after
  // "clicked", the throw did not stop the listeners that come after it.
  Connection bad = button->OnClicked.Subscribe(GetParam().fail);
  SceneObject* menuObject = world.CreateObject("menu");
  menuObject->AddComponent<MenuListener>()->Listen(*button, log);
  Down(kCenter);
  Up(kCenter);
  EXPECT_NO_THROW(Frame());
  EXPECT_EQ(log, (std::vector<std::string>{"clicked", "menu"}));
  EXPECT_EQ(capture.errors.size(), 1u);

  world.Destroy(menuObject);
  // Lets the destruction take effect before the next click. That click logs "clicked" alone, while
  // the bad listener, still connected, adds the second error.
  Frame();
  EXPECT_TRUE(ui.Press("Start"));
  EXPECT_EQ(log, (std::vector<std::string>{"clicked", "menu", "clicked"}));
  EXPECT_EQ(capture.errors.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Ui, ThrowingClickListener,
                         ::testing::Values(Failure{"StdException", [] { throw std::runtime_error("listener failed"); }},
                                           Failure{"SomethingElse", [] { throw 7; }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, AThrowingWiredCallFailsAlone) {
  log::LogCapture capture;
  auto* r = world.CreateObject("receiver")->AddComponent<Receiver>();
  r->log = &log;
  // The throwing call comes first, so the wired call and the code listener after it show that the
  // rest still runs. Press reports true, as the button was clicked.
  button->onClick.calls.push_back({Ref<Component>(r), "Explode"});
  button->onClick.calls.push_back({Ref<Component>(r), "StartGame"});
  EXPECT_TRUE(ui.Press("Start"));
  EXPECT_EQ(log, (std::vector<std::string>{"wired", "clicked"}));
  ASSERT_EQ(capture.errors.size(), 1u);
  EXPECT_NE(capture.errors[0].find("wired call failed"), std::string::npos) << capture.errors[0];
}

TEST_F(ButtonTest, ChangesBetweenPressAndReleaseCancelTheClick) {
  const std::vector<std::function<void()>> spoilers = {
      [&] { button->interactable = false; },
      [&] {  // hidden and shown again while the finger stays down
        buttonObject->SetActive(false);
        buttonObject->SetActive(true);
      },
  };
  for (const auto& spoil : spoilers) {
    // Undoes the first spoiler, so the second round starts with a clickable button and tests the
    // hiding alone.
    button->interactable = true;
    Down(kCenter);
    // Lets the press register on a button that is still good; without this frame the spoiler would
    // come before the press, which is a different case.
    Frame();
    spoil();
    Up(kCenter);
    Frame();
  }
  EXPECT_EQ(Count("clicked"), 0);
}

TEST_F(ButtonTest, TheTopmostTargetTakesThePress) {
  // Drawn later in the same canvas: on top of the first button.
  auto* over = Element("Over", kCenter, {100, 100})->AddComponent<Button>();
  int overClicks = 0;
  Connection c = over->OnClicked.Subscribe([&] { ++overClicks; });
  Down(kCenter);
  Up(kCenter);
  Frame();
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(Count("clicked"), 0);

  // A canvas with a higher sort order wins even when it comes first in the scene.
  SceneObject* popupRoot = world.CreateObject("Popup");
  popupRoot->AddComponent<Canvas>()->sortingOrder = 5;
  auto* popup = Element("PopupButton", kCenter, {300, 300}, popupRoot)->AddComponent<Button>();
  int popupClicks = 0;
  Connection pc = popup->OnClicked.Subscribe([&] { ++popupClicks; });
  // The popup spans (350, 850) to (650, 1150) and so hides both other buttons completely.
  EXPECT_EQ(ui.HitTest(kCenter), popup);

  // A non-interactable button on top still takes the press: nothing below clicks.
  popup->interactable = false;
  Down(kCenter);
  Up(kCenter);
  Frame();
  EXPECT_EQ(popupClicks, 0);
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(Count("clicked"), 0);

  // Hidden, it lets the press through again.
  popupRoot->SetActive(false);
  EXPECT_EQ(ui.HitTest(kCenter), over);
  EXPECT_EQ(ui.HitTest({405, 955}), button);  // outside the smaller button on top
  EXPECT_EQ(ui.HitTest({100, 100}), nullptr);
}

// The anchors stretch from corner to corner, but without a canvas above it the pointer does not
// reach the button. Press looks it up by object name and needs no position.
TEST_F(ButtonTest, AButtonOutsideAnyCanvasIsNotHitButScriptsCanClickIt) {
  SceneObject* loose = world.CreateObject("Loose");
  auto* rt = loose->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  auto* b = loose->AddComponent<Button>();
  int n = 0;
  Connection c = b->OnClicked.Subscribe([&] { ++n; });
  Down({10, 10});
  Up({10, 10});
  Frame();
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(ui.Press("Loose"));
  EXPECT_EQ(n, 1);
}

TEST_F(ButtonTest, PressFindsTheActiveButtonBoundToAnOperationOrByObjectName) {
  // An inactive button bound to the same operation comes first in the scene and is skipped.
  SceneObject* hiddenPanel = Element("Hidden", kCenter, {10, 10});
  auto* hidden = Element("HiddenStart", kCenter, {10, 10}, hiddenPanel)->AddComponent<Button>();
  // Wired to the same operation with the same log, so a click that reached the hidden button would
  // leave its own "wired" entry.
  Wire(*hidden);
  hiddenPanel->SetActive(false);
  Wire(*button);

  EXPECT_EQ(ui.FindButtonBoundTo("StartGame"), button);
  // Press accepts an operation or an object name, and either way runs the full click, wired calls
  // first.
  EXPECT_TRUE(ui.Press("StartGame"));
  EXPECT_EQ(log, (std::vector<std::string>{"wired", "clicked"}));

  log.clear();
  EXPECT_EQ(ui.FindButtonNamed("Start"), button);
  EXPECT_TRUE(ui.Press("Start"));
  EXPECT_EQ(log, (std::vector<std::string>{"wired", "clicked"}));

  EXPECT_EQ(ui.FindButtonBoundTo("NextGame"), nullptr);
  EXPECT_FALSE(ui.Press("NextGame"));
}

TEST_F(ButtonTest, AButtonOverAFloatingJoystickTakesThePressFirst) {
  SceneObject* area = world.CreateObject("JoystickArea", canvasObject);
  auto* rt = area->AddComponent<RectTransform>();
  // Anchored to all four sides with no extra size, so the joystick area covers the whole canvas,
  // the button included.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  auto* stick = area->AddComponent<Joystick>();
  stick->mode = JoystickMode::Floating;
  // The joystick area is later in the hierarchy; the button is moved after it.
  buttonObject->SetParent(nullptr);
  buttonObject->SetParent(canvasObject, false);
  ASSERT_EQ(ui.HitTest(kCenter), button);

  Down(kCenter);
  Frame();
  EXPECT_FALSE(stick->held());
  Up(kCenter);
  // The new press lies outside the button, so it falls through to the joystick area. The release
  // of the first press, in the same frame, still gives its click.
  Down({100, 100});
  Frame();
  EXPECT_EQ(Count("clicked"), 1);
  EXPECT_TRUE(stick->held());
}

}  // namespace
}  // namespace rd

// VibrationActivator: which signal gives which feedback, silence while the saved switch is
// off, and the switch's operations, which save it.

#include "feel/haptic_feedback.h"

#include <gtest/gtest.h>

#include <functional>

#include "enemies/destructible.h"
#include "enemies/enemy_provider.h"
#include "flow/menu.h"
#include "levels/save_data.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/haptics/haptics.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"
#include "player/dash_player_provider.h"
#include "player/sling_behaviour.h"
#include "player/sling_player_provider.h"
#include "tests/levels/spine_test_support.h"
#include "ui/settings_initializer_ui.h"

namespace rd {
namespace {

using Kind = HapticRequest::Kind;

// The component under test is driven from outside: static events, a joystick and two buttons are
// the inputs, and the request history of the Haptics service is the output. One table of triggers
// serves the tests for the switch on, the switch off and the inactive component, so a new signal
// needs one new row to be covered in each of them.
class VibrationActivatorTest : public ::testing::Test {
 protected:
  VibrationActivatorTest() {
    TypeRegistry::Global().Register<VibrationActivator>("VibrationActivator");
    TypeRegistry::Global().Register<Menu>("Menu");
    world.Service<AppPaths>().dataFolder = data.path().string();
    joystick = world.CreateObject("Joystick")->AddComponent<Joystick>();
    listed = world.CreateObject("StartButton")->AddComponent<Button>();
    unlisted = world.CreateObject("OtherButton")->AddComponent<Button>();
    SceneObject* o = world.CreateObject("Vibration");
    // The object stays inactive until its fields are filled, so that activation finds the
    // joystick, the feedback types and the button list already in place.
    o->SetActive(false);
    vibration = o->AddComponent<VibrationActivator>();
    vibration->_saveData = &save;
    vibration->_joystick = joystick;
    // Three different types, so that a typed request sent for the wrong signal shows up in the
    // type comparison.
    vibration->_tap = HapticType::LightImpact;
    vibration->_beginDash = HapticType::MediumImpact;
    vibration->_playerDied = HapticType::Failure;
    vibration->_uiButtons.emplace_back(listed);
    o->SetActive(true);
  }
  Haptics& haptics() { return world.Service<Haptics>(); }

  struct Trigger {
    const char* what;
    // The fixture is passed in because the table is built in a static function and its lambdas
    // capture nothing. Rows that raise static events ignore it.
    std::function<void(VibrationActivatorTest&)> fire;
    int requests;  // 0 or 1
    Kind kind;
    // Compared only for Kind::Typed. In the Vibrate rows None is a filler, and in a row with 0
    // requests neither kind nor type is looked at.
    HapticType type;
  };
  static std::vector<Trigger> Triggers() {
    return {
        {"a launch hit", [](auto&) { EnemyProvider::OnDashed.Raise(); }, 1, Kind::Vibrate, HapticType::None},
        {"a broken prop", [](auto&) { Destructible::OnDestroed.Raise(); }, 1, Kind::Vibrate, HapticType::None},
        {"a sling launch", [](auto&) { SlingBehaviour::OnSlingBegin.Raise(); }, 1, Kind::Typed, HapticType::MediumImpact},
        {"the sling player's death", [](auto&) { SlingPlayerProvider::OnSlingPlayerDied.Raise(); }, 1, Kind::Typed,
         HapticType::Failure},
        {"a dash", [](auto&) { DashPlayerProvider::OnPlayerDashed.Raise(); }, 1, Kind::Vibrate, HapticType::None},
        {"the dash player's death", [](auto&) { DashPlayerProvider::OnPlayerDied.Raise(); }, 1, Kind::Typed,
         HapticType::Failure},
        {"a joystick press", [](auto& t) { t.joystick->OnPointerPress({10, 10}); }, 1, Kind::Typed,
         HapticType::LightImpact},
        {"a listed button", [](auto& t) { t.listed->Click(); }, 1, Kind::Vibrate, HapticType::None},
        {"a button not in the list", [](auto& t) { t.unlisted->Click(); }, 0, Kind::Vibrate, HapticType::None},
    };
  }

  // Declared before the world, so it is destroyed after it and the folder outlives the world that
  // writes there.
  test::TempFolder data;
  World world;
  SaveData save;
  Joystick* joystick = nullptr;
  Button* listed = nullptr;
  Button* unlisted = nullptr;
  VibrationActivator* vibration = nullptr;
};

TEST_F(VibrationActivatorTest, EachSignalGivesItsFeedbackWhileTheSwitchIsOn) {
  // The field is set directly, with no operation or event. That is enough because the component
  // reads the record when a signal arrives.
  save.saveDataWrapper.VibrationsEnabled = true;
  for (const Trigger& t : Triggers()) {
    // Without this, front() below would return the request of an earlier row.
    haptics().ClearHistory();
    t.fire(*this);
    // Ends the press made by the joystick row before the next row runs. It also comes before the
    // count, so a release that gave feedback of its own would make that row report 2 requests
    // instead of 1.
    joystick->OnPointerRelease({10, 10});
    // This has to be an ASSERT: front() on an empty history would be undefined.
    ASSERT_EQ(haptics().history().size(), static_cast<size_t>(t.requests)) << t.what;
    if (t.requests == 0) continue;
    const HapticRequest& r = haptics().history().front();
    EXPECT_EQ(r.kind, t.kind) << t.what;
    if (t.kind == Kind::Typed) {
      EXPECT_EQ(r.type, t.type) << t.what;
    }
    EXPECT_FALSE(r.fallbackToVibrate) << t.what;
    EXPECT_FALSE(r.rumbleController) << t.what;
  }
}

TEST_F(VibrationActivatorTest, NothingVibratesWhileTheSwitchIsOff) {
  save.saveDataWrapper.VibrationsEnabled = false;
  // The history is not cleared between rows, so the single check after the loop covers the nine
  // triggers together.
  for (const Trigger& t : Triggers()) {
    t.fire(*this);
    joystick->OnPointerRelease({10, 10});
  }
  EXPECT_EQ(haptics().requestCount(), 0u);
}

TEST_F(VibrationActivatorTest, NothingVibratesOnceItIsInactive) {
  // The switch stays on, so the silence can only come from the object being inactive.
  save.saveDataWrapper.VibrationsEnabled = true;
  vibration->object().SetActive(false);
  for (const Trigger& t : Triggers()) {
    t.fire(*this);
    joystick->OnPointerRelease({10, 10});
  }
  EXPECT_EQ(haptics().requestCount(), 0u);
}

TEST_F(VibrationActivatorTest, EnablingSavesTheSwitchAndVibratesOnceEvenWhenItWasOn) {
  // Starting from true matters: an operation that skipped its work when the value was unchanged
  // would pass the first round and fail the second.
  for (const bool wasOn : {false, true}) {
    save.saveDataWrapper.VibrationsEnabled = wasOn;
    haptics().ClearHistory();
    vibration->EnableVibrations();
    ASSERT_EQ(haptics().history().size(), 1u) << "was on: " << wasOn;
    EXPECT_EQ(haptics().history().front().kind, Kind::Vibrate);
    // Read back from the file in the data folder and not from `save`, so a change made only in
    // memory would fail here.
    EXPECT_TRUE(data.Json(SaveData::kSaveFileName)["VibrationsEnabled"].get<bool>());
  }
}

TEST_F(VibrationActivatorTest, DisablingSavesTheSwitchWithoutVibratingAndSilencesTheNextSignal) {
  save.saveDataWrapper.VibrationsEnabled = true;
  vibration->DisableVibrations();
  EXPECT_FALSE(data.Json(SaveData::kSaveFileName)["VibrationsEnabled"].get<bool>());
  EnemyProvider::OnDashed.Raise();
  EXPECT_EQ(haptics().requestCount(), 0u);
  // Enabling makes one request itself and the hit raised after it makes another, which takes the
  // count from 0 to 2.
  vibration->EnableVibrations();
  EnemyProvider::OnDashed.Raise();
  EXPECT_EQ(haptics().requestCount(), 2u) << "the switch is read at every signal";
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {

// The settings panel as the main scene wires it: each vibration button calls the switch
// operation, hides itself and shows the other one.
TEST_F(VibrationActivatorTest, TheSettingsPanelTogglesAndSavesVibration) {
  SceneObject* panel = world.CreateObject("Settings");
  // Inactive while the buttons and the initializer are wired, so that nothing starts on
  // half-filled references.
  panel->SetActive(false);
  auto makeButton = [&](const char* name) {
    SceneObject* o = world.CreateObject(name, panel);
    auto* b = o->AddComponent<Button>();
    // The Menu sits on the same object as the Button, so CloseMenu and OpenMenu hide and show the
    // button itself.
    o->AddComponent<Menu>();
    return b;
  };
  Button* on = makeButton("VibrationOn");
  Button* off = makeButton("VibrationOff");
  // Calls are bound by method name, so renaming a method breaks this wiring at run time and not
  // when compiling.
  on->onClick.calls = {{vibration, "EnableVibrations"}, {on->GetComponent<Menu>(), "CloseMenu"},
                       {off->GetComponent<Menu>(), "OpenMenu"}};
  off->onClick.calls = {{vibration, "DisableVibrations"}, {off->GetComponent<Menu>(), "CloseMenu"},
                        {on->GetComponent<Menu>(), "OpenMenu"}};
  auto* init = panel->AddComponent<SettingsInitializerUI>();
  init->_saveData = &save;
  init->_vibrationEnableBtn = &on->object();
  init->_vibrationDisableBtn = &off->object();

  save.saveDataWrapper.VibrationsEnabled = true;
  panel->SetActive(true);
  // One frame lets the initializer apply the saved value. With vibration on, only the button that
  // switches it off may be visible.
  world.Step(0.02);
  EXPECT_FALSE(on->object().activeSelf());
  ASSERT_TRUE(off->object().activeSelf());

  ASSERT_TRUE(off->Click());
  EXPECT_FALSE(save.saveDataWrapper.VibrationsEnabled);
  EXPECT_FALSE(data.Json(SaveData::kSaveFileName)["VibrationsEnabled"].get<bool>());
  EXPECT_EQ(haptics().requestCount(), 0u);
  EXPECT_TRUE(on->object().activeSelf());
  EXPECT_FALSE(off->object().activeSelf());

  // This button can be clicked only because the previous click showed it again, so the two clicks
  // together walk the full cycle back to the starting state.
  ASSERT_TRUE(on->Click());
  EXPECT_TRUE(data.Json(SaveData::kSaveFileName)["VibrationsEnabled"].get<bool>());
  EXPECT_EQ(haptics().requestCount(), 1u) << "switching on vibrates once";
  EXPECT_TRUE(off->object().activeSelf());
}

}  // namespace
}  // namespace rd

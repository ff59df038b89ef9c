// Panel pops, the vibration buttons of the settings panel, and the hand that follows the
// finger.

#include <gtest/gtest.h>

#include "levels/save_data.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "ui/hand.h"
#include "ui/panel_pop.h"
#include "ui/settings_initializer_ui.h"

namespace rd {
namespace {

// One world step, a fiftieth of a second; the tests give their durations in seconds and Frames
// turns them into whole steps.
constexpr double kFrame = 0.02;

class PanelPopTest : public ::testing::Test {
 protected:
  void Frames(double seconds) {
    // The small slack keeps the rounding of the repeated sum from adding a step: 0.4 s is meant to
    // be 20 steps, even if twenty additions end a hair below 0.4.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) world.Step(kFrame);
  }
  template <class Pop>
  SceneObject* Panel() {
    SceneObject* panel = world.CreateObject("Panel");
    // Hidden before the pop component is added, so the first activation the component sees is the
    // test's own SetActive(true).
    panel->SetActive(false);
    panel->AddComponent<Pop>();
    return panel;
  }
  float Height(SceneObject* panel) const { return panel->transform().localScale().y; }
  World world;
};

TEST_F(PanelPopTest, ShowingAPanelGrowsItFromAFlatLineAndShowingItAgainReplays) {
  SceneObject* panel = Panel<SettingsPopupTwener>();
  panel->SetActive(true);
  // Checked before any step: activation itself has to flatten the panel, or it could be drawn at
  // full height for a frame.
  EXPECT_EQ(panel->transform().localScale(), Vec3(1, 0, 1));
  Frames(0.4);
  EXPECT_GT(Height(panel), 0.5f);
  // 20 steps and then 21 make 0.82 s, the time these tests allow a pop to reach full height.
  Frames(0.42);
  EXPECT_FLOAT_EQ(Height(panel), 1);

  // No step runs between hiding and showing, so the restart has to come from the activation alone.
  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_EQ(Height(panel), 0) << "the pop starts again from zero height";
  Frames(0.1);
  EXPECT_GT(Height(panel), 0);
  Frames(0.72);
  EXPECT_FLOAT_EQ(Height(panel), 1);
}

TEST_F(PanelPopTest, HidingMidwayAndShowingAgainLeavesOnlyTheNewPop) {
  SceneObject* panel = Panel<SettingsPopupTwener>();
  // The yardstick: a panel that has never popped before, shown at the same moment as the replayed
  // one. A leftover write from the first pop would make their heights differ.
  SceneObject* fresh = Panel<SettingsPopupTwener>();
  panel->SetActive(true);
  Frames(0.5);
  panel->SetActive(false);
  panel->SetActive(true);
  fresh->SetActive(true);
  // 30 steps are 0.6 s. The first pop was left after 0.5 s of its 0.82 at most, so the loop
  // outlasts the 0.32 s it could still have run.
  for (int frame = 0; frame < 30; ++frame) {
    Frames(kFrame);
    ASSERT_FLOAT_EQ(Height(panel), Height(fresh)) << "frame " << frame << ": the earlier pop still writes the height";
  }
}

TEST_F(PanelPopTest, WithTimeStoppedOnlyTheRealTimePopOpens) {
  // Step is still called with full frames below; only the game clock's scale is zero, which
  // separates the two kinds of pop.
  world.clock().timeScale = 0;
  SceneObject* realTime = Panel<UIShowInScale>();
  SceneObject* gameTime = Panel<SettingsPopupTwener>();
  realTime->SetActive(true);
  gameTime->SetActive(true);
  Frames(0.82);
  EXPECT_FLOAT_EQ(Height(realTime), 1);
  EXPECT_EQ(Height(gameTime), 0);
  // The waiting pop must not be lost or skipped: once game time runs again it opens in the usual
  // 0.82 s.
  world.clock().timeScale = 1;
  Frames(0.82);
  EXPECT_FLOAT_EQ(Height(gameTime), 1);
}

TEST(SettingsInitializerUITest, ShowsOnlyTheButtonThatChangesTheSavedSwitch) {
  // A saved true must leave only the off button showing, and a saved false only the on button.
  for (const bool on : {true, false}) {
    World world;
    SaveData save;
    save.saveDataWrapper.VibrationsEnabled = on;
    SceneObject* enable = world.CreateObject("VibrationOn");
    SceneObject* disable = world.CreateObject("VibrationOff");
    auto* init = world.CreateObject("Settings")->AddComponent<SettingsInitializerUI>();
    // The references are filled in after AddComponent, so the component must not need them before
    // the first step.
    init->_saveData = &save;
    init->_vibrationEnableBtn = enable;
    init->_vibrationDisableBtn = disable;
    world.Step(kFrame);
    EXPECT_EQ(enable->activeSelf(), !on) << "saved switch " << on;
    EXPECT_EQ(disable->activeSelf(), on) << "saved switch " << on;
    // It runs once: a later change of the switch is not followed.
    save.saveDataWrapper.VibrationsEnabled = !on;
    world.Step(kFrame);
    EXPECT_EQ(disable->activeSelf(), on);
  }
}

TEST(HandTest, FollowsThePointerEveryFrameAndTapsOncePerPress) {
  World world;
  Input& input = world.Service<Input>();
  auto* camera = world.CreateObject("Camera")->AddComponent<Camera>();
  // With the camera as large as the input's screen, normalized pointer positions and viewport
  // points agree, so the anchors can be compared with the queued numbers directly.
  camera->SetPixelSize(input.screenWidth(), input.screenHeight());
  SceneObject* o = world.CreateObject("Hand");
  auto* rect = o->AddComponent<RectTransform>();
  auto* animator = o->AddComponent<Animator>();
  // Added last, so the rect and the animator are already on the object when Hand looks them up in
  // OnCreate.
  o->AddComponent<Hand>();

  // Moving away from where the pointer was at creation is enough to end the resting pulse; no
  // press is needed.
  input.QueuePointerMove({0.2f, 0.3f});
  world.Step(kFrame);
  EXPECT_EQ(rect->anchorMin, Vec2(0.2f, 0.3f)) << "followed without a press";
  EXPECT_EQ(rect->anchorMax, Vec2(0.2f, 0.3f));
  EXPECT_FALSE(animator->IsInState("Tap"));

  input.QueuePointerDown({0.6f, 0.7f});
  world.Step(kFrame);
  EXPECT_NEAR(rect->anchorMin.x, 0.6f, 1e-6);
  EXPECT_NEAR(rect->anchorMax.y, 0.7f, 1e-6);
  EXPECT_TRUE(animator->IsInState("Tap")) << "the tap trigger fired";
  const float tapTime = animator->stateTime();

  // The pointer moves while still down. The state time must keep growing, since a second trigger
  // would show as a restarted tap.
  input.QueuePointerMove({0.5f, 0.5f});
  world.Step(kFrame);
  EXPECT_EQ(rect->anchorMin, Vec2(0.5f, 0.5f));
  EXPECT_TRUE(animator->IsInState("Tap"));
  EXPECT_GT(animator->stateTime(), tapTime) << "holding is not another tap";
}

// The settings panel opens over the start panel: the hand, which points at the start button
// under it, hides until it closes.
TEST(HandTest, HidesWhileAPanelCoversWhatItTeaches) {
  World world;
  Input& input = world.Service<Input>();
  auto* camera = world.CreateObject("Camera")->AddComponent<Camera>();
  camera->SetPixelSize(input.screenWidth(), input.screenHeight());
  SceneObject* start = world.CreateObject("StartPanel");
  SceneObject* settings = world.CreateObject("SettingsPanel");
  settings->SetActive(false);
  SceneObject* o = world.CreateObject("Hand");
  o->AddComponent<RectTransform>();
  o->AddComponent<Animator>();
  // Showing reports the state of this Image and is false without one.
  o->AddComponent<Image>();
  auto* hand = o->AddComponent<Hand>();
  hand->_startPanel = start;
  hand->_coveringPanels = {settings};

  const bool expected[] = {true, false, true};
  for (bool showing : expected) {
    // The start panel stays active throughout, so only the settings panel can change the answer.
    // It is switched before the step because the hand decides in OnFrame.
    settings->SetActive(!showing);
    world.Step(kFrame);
    EXPECT_EQ(hand->Showing(), showing) << "settings open: " << !showing;
  }
}

}  // namespace
}  // namespace rd

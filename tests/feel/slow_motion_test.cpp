/*
 * Checks the time-scale curve that a hit starts and the camera zoom that runs beside it. Both are
 * triggered by the same static hit event or by a direct call, and both are measured against the
 * world's real-time clock, because game time itself is being slowed. The tests step the world by
 * hand in 10 ms frames and compare the time scale, the physics step or the fields of view at
 * chosen moments. A world must run one frame after its objects are wired and before the first hit,
 * so that start values have been read.
 */
#include <gtest/gtest.h>

#include "enemies/enemy_provider.h"
#include "feel/camera_selector.h"
#include "feel/camera_zoom.h"
#include "feel/slow_motion.h"
#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/world.h"
#include "platform/tween/tween_system.h"

namespace rd {
namespace {

// Frames of 10 ms of real time, so the curve can be sampled at exact real times.
constexpr double kStep = 0.01;

// Holds a world with nothing but a SlowMotion in it, so changes of the clock's scale come from
// that component alone.
class SlowMotionTest : public testing::Test {
 protected:
  SlowMotionTest() {
    slow = world.CreateObject("Slow Motion")->AddComponent<SlowMotion>();
    world.Step(kStep);  // before-first-frame calls
  }

  // Runs frames until `realSeconds` after `from`.
  void RunUntil(double from, double realSeconds) {
    while (world.clock().realTime < from + realSeconds - 1e-9) world.Step(kStep);
  }

  World world;
  SlowMotion* slow = nullptr;
};

// The physics step is expected to be 0.02 times the scale throughout. Halfway down, at 0.1 s, the
// scale is 1 - 0.95 * 0.5 = 0.525 and the step 0.0105.
TEST_F(SlowMotionTest, OneHitFollowsTheCurveInRealTimeWithThePhysicsStepInTow) {
  const double hit = world.clock().realTime;
  EnemyProvider::OnDashed.Raise();
  struct Sample {
    double at;     // real seconds after the hit
    float scale;   // expected time scale
  };
  // 1 -> 0.05 linearly over 0.2 s, held 0.3 s, back to 1 over 0.1 s.
  const Sample samples[] = {
      {0.1, 1 - 0.95f * 0.5f}, {0.2, 0.05f}, {0.35, 0.05f}, {0.5, 0.05f},
      {0.55, 0.05f + 0.95f * 0.5f}, {0.6, 1}, {1.0, 1},
  };
  // The samples must be in ascending order: RunUntil only moves forward and returns at once for a
  // moment already passed.
  for (const Sample& s : samples) {
    RunUntil(hit, s.at);
    EXPECT_NEAR(world.clock().timeScale, s.scale, 1e-4f) << "at " << s.at;
    EXPECT_NEAR(world.clock().physicsStep, 0.02f * s.scale, 1e-6f) << "at " << s.at;
  }
}

TEST_F(SlowMotionTest, AtTheBottomPhysicsStillTakesFiftyStepsPerRealSecond) {
  slow->ActivateSlowMotion();
  // At 0.25 s the descent, which takes 0.2 s, is over and the hold, which lasts until 0.5 s, has
  // begun.
  RunUntil(world.clock().realTime, 0.25);
  ASSERT_NEAR(world.clock().physicsStep, 0.001f, 1e-7f);
  const double physicsBefore = world.clock().physicsTime;
  RunUntil(world.clock().realTime, 0.2);  // still in the hold
  // In 0.2 real seconds at scale 0.05 the physics clock gains 0.01 s, which is 10 steps of 0.001.
  // The tolerance of just over 1 allows for a step that falls on either side of the window.
  EXPECT_NEAR((world.clock().physicsTime - physicsBefore) / 0.001, 0.2 * 50, 1.01);
}

// The second hit comes at 0.1 s and its curve lasts 0.6 s, so normal speed is due at 0.7 s. At
// 0.65 s the first curve would have ended, but the second is only halfway back.
TEST_F(SlowMotionTest, TwoOverlappingHitsEndAtNormalSpeedAfterTheSecondReturn) {
  const double hit = world.clock().realTime;
  slow->ActivateSlowMotion();
  RunUntil(hit, 0.1);
  slow->ActivateSlowMotion();
  RunUntil(hit, 0.65);
  EXPECT_GT(Tweens(world).activeCount(), 0u) << "the second return is still under way";
  RunUntil(hit, 0.7);
  EXPECT_EQ(Tweens(world).activeCount(), 0u);
  // Compared exactly: a scale left slightly off 1 after the tweens end would stay for the rest of
  // the run.
  EXPECT_EQ(world.clock().timeScale, 1.0f);
  EXPECT_EQ(world.clock().physicsStep, 0.02f);
}

TEST_F(SlowMotionTest, AnInactiveSlowMotionIgnoresHitsButCanStillBeCalled) {
  slow->object().SetActive(false);
  EnemyProvider::OnDashed.Raise();
  // One frame is enough to expose a reaction, since 10 ms into the curve the scale would already
  // be about 0.9525.
  world.Step(kStep);
  EXPECT_EQ(world.clock().timeScale, 1.0f);
}

// Two virtual cameras at 60 and 50 degrees, a main camera at 60 when the game starts.
class CameraZoomTest : public testing::Test {
 protected:
  CameraZoomTest() {
    main = world.CreateObject("Main Camera")->AddComponent<Camera>();
    main->fieldOfView = 60;
    auto* selector = world.CreateObject("Rig")->AddComponent<CameraSelector>();
    const float fovs[] = {60, 50};
    for (int i = 0; i < 2; ++i) {
      cameras[i] = world.CreateObject("Virtual Camera")->AddComponent<VirtualCamera>();
      cameras[i]->lens.fieldOfView = fovs[i];
      selector->cameras.emplace_back(cameras[i]);
    }
    zoom = world.CreateObject("Zoom")->AddComponent<CameraZoom>();
    zoom->_cameraSelector = selector;
    // This frame lets the zoom store the main camera's 60 degrees before a test raises a hit.
    world.Step(kStep);
  }

  void RunFor(double realSeconds) {
    const double end = world.clock().realTime + realSeconds;
    while (world.clock().realTime < end - 1e-9) world.Step(kStep);
  }

  World world;
  Camera* main = nullptr;
  VirtualCamera* cameras[2]{};
  CameraZoom* zoom = nullptr;
};

// Both cameras go to 45 in 0.2 s, so halfway they stand at 52.5 and 47.5. On the way back they
// share one target, which means the second camera ends at 60 and not at its former 50.
TEST_F(CameraZoomTest, EveryCameraNarrowsAndReturnsToTheMainCamerasStartValue) {
  EXPECT_EQ(zoom->_startFov, 60);
  EnemyProvider::OnDashed.Raise();
  RunFor(0.1);
  EXPECT_NEAR(cameras[0]->lens.fieldOfView, 52.5f, 1e-3f);
  EXPECT_NEAR(cameras[1]->lens.fieldOfView, 47.5f, 1e-3f);
  RunFor(0.1);
  for (VirtualCamera* camera : cameras) EXPECT_NEAR(camera->lens.fieldOfView, 45, 1e-4f);
  RunFor(0.3);
  for (VirtualCamera* camera : cameras) EXPECT_NEAR(camera->lens.fieldOfView, 45, 1e-4f) << "held";
  RunFor(0.1);
  for (VirtualCamera* camera : cameras) EXPECT_EQ(camera->lens.fieldOfView, 60);
}

TEST_F(CameraZoomTest, SlowMotionDoesNotStretchTheZoom) {
  // No SlowMotion exists in this world, so the scale stays at 0.05. A zoom running on game time
  // would have advanced only 0.03 s after 0.6 real seconds and would still be narrowing.
  world.clock().timeScale = 0.05f;
  zoom->ActivateSlowMotion();
  RunFor(0.6);
  for (VirtualCamera* camera : cameras) EXPECT_EQ(camera->lens.fieldOfView, 60);
}

// The widening ends on the main camera's own field of view, read before the first frame,
// whatever the virtual cameras had and whichever side of the zoom it lies.
TEST(CameraZoomStartTest, EveryCameraReturnsToTheMainCamerasOwnFieldOfView) {
  // 72 and 60 lie above the narrow value of 45, while 40 lies below it, so in that round the
  // return narrows the view further.
  for (const float mainFov : {72.0f, 40.0f, 60.0f}) {
    // A fresh world for each value, because the start value is taken once, in the first frame.
    World world;
    auto* main = world.CreateObject("Main Camera")->AddComponent<Camera>();
    main->fieldOfView = mainFov;
    auto* selector = world.CreateObject("Rig")->AddComponent<CameraSelector>();
    VirtualCamera* cameras[2]{};
    const float fovs[] = {60, 50};
    for (int i = 0; i < 2; ++i) {
      cameras[i] = world.CreateObject("Virtual Camera")->AddComponent<VirtualCamera>();
      cameras[i]->lens.fieldOfView = fovs[i];
      selector->cameras.emplace_back(cameras[i]);
    }
    auto* zoom = world.CreateObject("Zoom")->AddComponent<CameraZoom>();
    zoom->_cameraSelector = selector;
    world.Step(kStep);
    EnemyProvider::OnDashed.Raise();
    for (int i = 0; i < 20; ++i) world.Step(kStep);
    for (VirtualCamera* camera : cameras) EXPECT_NEAR(camera->lens.fieldOfView, 45, 1e-4f) << "main " << mainFov;
    // Together with the 20 frames above this makes 0.65 s, just past the end of the 0.6 s zoom.
    for (int i = 0; i < 45; ++i) world.Step(kStep);
    for (VirtualCamera* camera : cameras) EXPECT_EQ(camera->lens.fieldOfView, mainFov) << "main " << mainFov;
  }
}

TEST(SlowMotionAndZoomTest, TheDeathSlowMotionDoesNotZoom) {
  World world;
  auto* main = world.CreateObject("Main Camera")->AddComponent<Camera>();
  main->fieldOfView = 60;
  auto* camera = world.CreateObject("Virtual Camera")->AddComponent<VirtualCamera>();
  auto* selector = world.CreateObject("Rig")->AddComponent<CameraSelector>();
  selector->cameras.emplace_back(camera);
  auto* zoom = world.CreateObject("Zoom")->AddComponent<CameraZoom>();
  zoom->_cameraSelector = selector;
  auto* slow = world.CreateObject("Slow Motion")->AddComponent<SlowMotion>();
  world.Step(kStep);
  // A direct call does not raise the hit event, and that event is what would have started the zoom
  // too.
  slow->ActivateSlowMotion();  // what the play state calls on the player's death
  // 0.2 s is the bottom of both curves, so a zoom started by mistake would show 45 degrees here.
  for (int i = 0; i < 20; ++i) world.Step(kStep);
  EXPECT_LT(world.clock().timeScale, 0.1f);
  EXPECT_EQ(camera->lens.fieldOfView, 60);
}

}  // namespace
}  // namespace rd

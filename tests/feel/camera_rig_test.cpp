/*
 * Checks that the cameras follow, damp, turn and shake as told, and that billboards keep facing
 * the main camera, by changing a world, stepping it and reading the result back. The rig tests
 * share a fixture in which the selector passes the follow target and the damping to both virtual
 * cameras, while the turning mode reaches only the first, which carries the turning component.
 * Turning happens during a frame, so a new heading must be followed by a step before it is
 * compared. The billboard and shake tests each build a small world of their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/enemy_provider.h"
#include "feel/camera_selector.h"
#include "feel/camera_shake_provider.h"
#include "feel/look_at_camera.h"
#include "feel/rotate_to_player_view.h"
#include "levels/required_reference.h"
#include "platform/camera/camera.h"
#include "platform/camera/camera_shake.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/world.h"

namespace rd {
namespace {

constexpr double kFrame = 1.0 / 60;

// The rig of the main scene: a main camera, two virtual cameras following a player, the
// view-turning component on the first one and the selector over both.
class CameraRigTest : public testing::Test {
 protected:
  CameraRigTest() {
    world.clock().physicsStep = 1000;  // no physics steps: only the frame matters here
    main = world.CreateObject("Main Camera")->AddComponent<Camera>();
    player = &world.CreateObject("Player")->transform();
    // A reference to the pointer, so the loop fills the fixture's array and not a copy.
    for (auto*& camera : cameras) {
      camera = world.CreateObject("Virtual Camera")->AddComponent<VirtualCamera>();
      // A pitch of 30 with no heading is the starting point: the turning tests expect the heading
      // to change and this pitch to stay.
      camera->transform().SetEulerAngles({30, 0, 0});
    }
    rotate = cameras[0]->object().AddComponent<RotateToPlayerView>();
    selector = world.CreateObject("Rig")->AddComponent<CameraSelector>();
    selector->_rotateToPlayer = rotate;
    selector->cameras = {cameras[0], cameras[1]};
    selector->cameraFollowDamping = 1.5f;
  }

  float Heading(const Transform& t) const { return ToEuler(t.rotation()).y; }
  float Pitch(const Transform& t) const { return ToEuler(t.rotation()).x; }
  float Roll(const Transform& t) const {
    const float z = ToEuler(t.rotation()).z;
    // Maps an angle just under a full turn to a small negative one, so 359.9 becomes -0.1 and can
    // be compared with 0.
    return z > 180 ? z - 360 : z;
  }

  World world;
  Camera* main = nullptr;
  Transform* player = nullptr;
  VirtualCamera* cameras[2]{};
  RotateToPlayerView* rotate = nullptr;
  CameraSelector* selector = nullptr;
};

TEST_F(CameraRigTest, SelectorSetsDampingAndTheFollowTargetOnEveryCamera) {
  selector->SetupFollowTarget(*player);
  selector->EnableDamping();
  for (VirtualCamera* camera : cameras) {
    EXPECT_EQ(camera->follow, player);
    EXPECT_EQ(camera->body.xDamping, 1.5f);
    EXPECT_EQ(camera->body.yDamping, 1.5f);
    EXPECT_EQ(camera->body.zDamping, 1.5f);
  }
  selector->DisableDamping();
  for (VirtualCamera* camera : cameras)
    EXPECT_EQ(camera->body.xDamping + camera->body.yDamping + camera->body.zDamping, 0.0f);

  // With a damping of 0, switching it on is switching it off: a moved player is in frame at once.
  selector->cameraFollowDamping = 0;
  // The damping value is read when this is called, so changing the field alone has no effect on
  // the cameras.
  selector->EnableDamping();
  player->SetPosition({4, 0, 9});
  world.Step(kFrame);
  for (VirtualCamera* camera : cameras)
    EXPECT_EQ(camera->transform().position(), camera->desiredPosition());
}

TEST_F(CameraRigTest, AnEmptyCameraEndsTheDampingOperationAtThatCamera) {
  // The cameras are set in list order and the exception does not undo what was done, so the first
  // keeps 1.5 and the last is never reached.
  selector->cameras = {cameras[0], nullptr, cameras[1]};
  EXPECT_THROW(selector->EnableDamping(), MissingReference);
  EXPECT_EQ(cameras[0]->body.xDamping, 1.5f) << "the camera before the empty element is set";
  EXPECT_EQ(cameras[1]->body.xDamping, 0.0f) << "the camera after it is not";
}

TEST_F(CameraRigTest, WithoutAFollowTargetTheViewIsLeftAlone) {
  // The odd heading and the roll would both be lost if the turning ran without a target, so a
  // rotation that stays the same shows it does nothing.
  cameras[0]->transform().SetEulerAngles({30, 77, 5});
  const Quat before = cameras[0]->transform().rotation();
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  EXPECT_LT(AngleBetween(cameras[0]->transform().rotation(), before), 1e-4f);
}

TEST_F(CameraRigTest, ImmediateTurningTakesTheTargetHeadingEveryFrameWithNoRoll) {
  selector->SetupFollowTarget(*player);
  selector->RotateToPlayerViewImmediately(true);
  cameras[0]->transform().SetEulerAngles({30, 0, 12});
  // The step from 359 to 5 crosses the full turn, where a plain difference of angles would go
  // wrong.
  for (float heading : {90.0f, 200.0f, 359.0f, 5.0f}) {
    player->SetEulerAngles({0, heading, 0});
    world.Step(kFrame);
    EXPECT_NEAR(Heading(cameras[0]->transform()), heading, 1e-3f);
    EXPECT_NEAR(Pitch(cameras[0]->transform()), 30, 1e-3f) << "keeps its own pitch";
    EXPECT_NEAR(Roll(cameras[0]->transform()), 0, 1e-3f);
  }
  // The selector switches only the camera that carries the view-turning component.
  EXPECT_NEAR(Heading(cameras[1]->transform()), 0, 1e-3f);
}

TEST_F(CameraRigTest, SmoothTurningIsLimitedToAlignSmoothTimesTheScaledStep) {
  selector->SetupFollowTarget(*player);
  player->SetEulerAngles({0, 10, 0});
  float last = 0;
  int frames = 0;
  // The limit of 100 frames ends the loop if the camera never arrives, and the frame count below
  // then fails the test.
  while (Heading(cameras[0]->transform()) < 10 - 1e-3f && frames < 100) {
    world.Step(kFrame);
    ++frames;
    const float now = Heading(cameras[0]->transform());
    // The limit of 40 degrees a second gives two thirds of a degree in a frame of 1/60 s, and the
    // small margin covers float rounding.
    EXPECT_LE(now - last, 40.0f / 60 + 1e-3f) << "frame " << frames;
    last = now;
  }
  EXPECT_EQ(frames, 15) << "10 degrees at 2/3 of a degree a frame";

  // Slow motion slows it in proportion.
  player->SetEulerAngles({0, 20, 0});
  world.clock().timeScale = 0.5f;
  world.Step(kFrame);
  // At half speed one frame allows 40 / 120, a third of a degree, so the heading reaches about
  // 10.33.
  EXPECT_NEAR(Heading(cameras[0]->transform()), 10 + 40.0f / 120, 1e-3f);
}

TEST(LookAtCameraTest, ABillboardFacesTheWayTheMainCameraFaces) {
  World world;
  auto* main = world.CreateObject("Main Camera")->AddComponent<Camera>();
  main->transform().SetEulerAngles({40, 120, 0});
  auto* bar = world.CreateObject("Health Bar")->AddComponent<LookAtCamera>();
  // Placed away from the camera's axis, so turning towards the camera's position would give
  // another direction than copying the way the camera faces.
  bar->transform().SetLocalPosition({5, 1, -3});
  world.Step(kFrame);
  EXPECT_LT(AngleBetween(bar->transform().forward(), main->transform().forward()), 1e-3f);
  EXPECT_LT(AngleBetween(bar->transform().up(), Vec3(0, 1, 0)), 90.0f);
}

// Whatever moved since the last frame (the camera, the camera's parent, the bar's parent, or
// someone turning the bar itself), the bar faces the camera again after the next frame.
TEST(LookAtCameraTest, ABillboardKeepsFacingTheCameraWhateverMoved) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything; each
    // receives all four transforms and turns at most one.
    void (*move)(Transform& eye, Transform& eyeParent, Transform& barParent, Transform& bar);
  };
  const Case cases[] = {
      {"nothing", [](Transform&, Transform&, Transform&, Transform&) {}},
      {"the camera turned", [](Transform& eye, Transform&, Transform&, Transform&) { eye.RotateWorld(kUp, 35); }},
      {"the camera's parent turned",
       [](Transform&, Transform& eyeParent, Transform&, Transform&) { eyeParent.RotateWorld(kRight, 20); }},
      {"the bar's parent turned",
       [](Transform&, Transform&, Transform& barParent, Transform&) { barParent.RotateWorld(kUp, -70); }},
      {"the bar itself turned",
       [](Transform&, Transform&, Transform&, Transform& bar) { bar.SetLocalRotation(FromEuler({0, 90, 0})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    SceneObject* rig = world.CreateObject("Camera Rig");
    // The camera and the bar both sit under turned parents, so a bar that copied local rotations
    // instead of world ones would face the wrong way.
    rig->transform().SetEulerAngles({0, 30, 0});
    auto* main = world.CreateObject("Main Camera", rig)->AddComponent<Camera>();
    main->transform().SetLocalEulerAngles({40, 0, 0});
    SceneObject* enemy = world.CreateObject("Enemy");
    enemy->transform().SetEulerAngles({0, 180, 0});
    auto* bar = world.CreateObject("Health Bar", enemy)->AddComponent<LookAtCamera>();
    bar->transform().SetLocalPosition({0, 2, 0});
    // The frames before the move let the bar settle, so the case also covers a bar that had
    // nothing to do in the last frames and must notice the change.
    for (int i = 0; i < 3; ++i) world.Step(kFrame);
    c.move(main->transform(), rig->transform(), enemy->transform(), bar->transform());
    world.Step(kFrame);
    EXPECT_LT(AngleBetween(bar->transform().forward(), main->transform().forward()), 1e-3f);
    // World up crossed with the view direction is the level right-hand side, so a match means the
    // bar is not tilted about its view axis.
    EXPECT_LT(AngleBetween(bar->transform().right(), glm::cross(kUp, main->transform().forward())), 0.1f)
        << "no roll";
  }
}

TEST(LookAtCameraTest, WithNoMainCameraAtCreationItNeverTurns) {
  World world;
  auto* bar = world.CreateObject("Health Bar")->AddComponent<LookAtCamera>();
  bar->transform().SetEulerAngles({0, 33, 0});
  // The bar looks for the main camera when it is created, so one that arrives afterwards is not
  // picked up and the heading of 33 stays.
  auto* camera = world.CreateObject("Late Camera")->AddComponent<Camera>();
  camera->transform().SetEulerAngles({40, 120, 0});
  world.Step(kFrame);
  EXPECT_NEAR(ToEuler(bar->transform().rotation()).y, 33, 1e-3f);
}

TEST(CameraShakeProviderTest, EachHitWhileActiveStartsOneShakeWithTheStoredValues) {
  World world;
  world.CreateObject("Main Camera")->AddComponent<Camera>();
  auto* provider = world.CreateObject("Shake")->AddComponent<CameraShakeProvider>();
  provider->magnitude = 3;
  provider->roughness = 4;
  provider->fadeInTime = 0.2f;
  provider->fadeOutTime = 0.7f;
  CameraShake& shake = CameraShake::Instance(world);

  // The event is static and belongs to no world, so the test can raise it without an enemy. Two
  // raises without a frame between them still give two separate shakes.
  EnemyProvider::OnDashed.Raise();
  EnemyProvider::OnDashed.Raise();
  ASSERT_EQ(shake.activeShakes(), 2u);
  for (const ShakeInstance& s : shake.shakes()) {
    EXPECT_EQ(s.magnitude, 3);
    EXPECT_EQ(s.roughness, 4);
    EXPECT_EQ(s.fadeInTime, 0.2f);
    EXPECT_EQ(s.fadeOutTime, 0.7f);
  }

  // Deactivating the provider ends its reaction to the event but leaves the shakes already
  // running, so the count stays at two.
  provider->object().SetActive(false);
  EnemyProvider::OnDashed.Raise();
  EXPECT_EQ(shake.activeShakes(), 2u) << "no shake while inactive";
}

}  // namespace
}  // namespace rd

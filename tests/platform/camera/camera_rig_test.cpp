/*
 * Steps small worlds frame by frame and checks where virtual cameras go and how the main camera
 * follows the live one. Most tests share a fixture with a main camera, a player and a virtual
 * camera following it; they move the player, step the world and compare positions. Damping is
 * tested by how much of a gap is left after a known time. Others cover the choice of live and main
 * camera, a lost target, projection and type registration.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/camera.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/camera_types.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace rd {
namespace {

constexpr double kFrame = 1.0 / 60;

void ExpectNear(const Vec3& a, const Vec3& b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A main camera, a player to follow and one virtual camera on it.
class CameraRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Far longer than the few seconds a test simulates, so no physics step falls due between the
    // frames.
    world.clock().physicsStep = 1000;
    main = world.CreateObject("Main Camera")->AddComponent<Camera>();
    player = &world.CreateObject("Player")->transform();
    vcam = AddVirtualCamera("Follow", 10);
  }

  VirtualCamera* AddVirtualCamera(const char* name, int priority) {
    auto* v = world.CreateObject(name)->AddComponent<VirtualCamera>();
    v->priority = priority;
    v->follow = player;
    // Pitched down but with heading 0, so an offset that turns with the heading still lies along
    // the world axes.
    v->transform().SetEulerAngles({50, 0, 0});
    return v;
  }

  void Run(double seconds, double step = kFrame) {
    // Rounds to the nearest count, since a quotient such as 29.9999 would lose a frame if it were
    // cut off. Run(0.5 - kFrame) gives 29 steps.
    for (int n = static_cast<int>(std::lround(seconds / step)); n > 0; --n) world.Step(step);
  }

  World world;
  Camera* main = nullptr;
  Transform* player = nullptr;
  VirtualCamera* vcam = nullptr;
};

TEST_F(CameraRigTest, WithoutDampingTheMainCameraTakesTheLiveCameraExactly) {
  vcam->lens.fieldOfView = 45;
  for (int i = 0; i < 10; ++i) {
    player->SetLocalPosition(Vec3(1.5f * i, 0.2f * i, -3.0f * i));
    world.Step(kFrame);
    // The offset is not set here, so (0, 8, -6) is the default. The camera's 50 degree pitch must
    // not tilt it.
    const Vec3 expected = player->localPosition() + Vec3(0, 8, -6);
    EXPECT_EQ(vcam->transform().position(), expected) << i;
    EXPECT_EQ(main->transform().position(), expected) << i;
  }
  EXPECT_LT(AngleBetween(main->transform().rotation(), vcam->transform().rotation()), 1e-3f);
  EXPECT_FLOAT_EQ(main->fieldOfView, 45);
}

TEST_F(CameraRigTest, OffsetTurnsWithTheCameraHeadingUnlessWorldSpace) {
  // Turned 90 degrees to the right, the camera looks along +x, so 6 behind the target becomes -6
  // on x and 0 on z. The height of 8 stays.
  struct Case {
    bool worldSpace;
    Vec3 expected;  // camera minus target, camera turned 90 degrees to the right
  };
  const Case kCases[] = {{false, {-6, 8, 0}}, {true, {0, 8, -6}}};
  for (const Case& c : kCases) {
    vcam->body.worldSpaceOffset = c.worldSpace;
    vcam->body.xDamping = vcam->body.zDamping = 1;  // the frame holds for damping too
    vcam->transform().SetEulerAngles({50, 90, 0});
    player->SetLocalPosition(Vec3(3, 0, 4));
    // Drops what is left of the previous case; with damping on, the camera would otherwise still
    // be on its way after one step.
    vcam->SnapToTarget();
    world.Step(kFrame);
    ExpectNear(vcam->transform().position() - player->localPosition(), c.expected, 1e-4f);
    player->SetLocalPosition(player->localPosition() + Vec3(0, 0, 10));  // a move along the camera's right axis when turned
    Run(1.0);
    // A damping of 1 closes 99% of the 10 unit move in one second, which leaves 0.1, just inside
    // the tolerance.
    ExpectNear(vcam->transform().position() - player->localPosition(), c.expected, 0.11f);
  }
}

TEST_F(CameraRigTest, DampingLagsThenConverges) {
  vcam->body.xDamping = vcam->body.yDamping = vcam->body.zDamping = 0.5f;
  world.Step(kFrame);  // settles on the target: desired == current, nothing to close
  const Vec3 start = vcam->transform().position();
  player->SetLocalPosition(Vec3(10, 0, 0));
  world.Step(kFrame);
  // Keeping 1% of the gap after 30 frames means keeping about 0.858 of it per frame, so the first
  // frame covers roughly 1.4 of the 10 units.
  const float moved = vcam->transform().position().x - start.x;
  EXPECT_GT(moved, 0.1f);
  EXPECT_LT(moved, 2.0f) << "lags behind the target";
  // With the frame above this makes 30 frames, exactly the damping time of 0.5 seconds.
  Run(0.5 - kFrame);
  EXPECT_NEAR(vcam->transform().position().x - start.x, 9.9f, 0.01f)
      << "99% of the gap in `damping` seconds";
  Run(2.0);
  ExpectNear(vcam->transform().position(), Vec3(10, 8, -6), 1e-3f);
  ExpectNear(main->transform().position(), vcam->transform().position(), 1e-6f);
}

TEST_F(CameraRigTest, DampingPerAxis) {
  vcam->body.xDamping = 0;
  vcam->body.yDamping = 1;
  vcam->body.zDamping = 3;
  vcam->transform().SetEulerAngles({50, 0, 0});
  // The target is (5, -3, 11) + (0, 8, -6) = (5, 5, 5). There is no snap, so the first step is
  // already damped: about 4.63 remains on y with damping 1 and 4.87 on z with damping 3.
  player->SetLocalPosition(Vec3(5, -3, 11));  // 5 to go on every axis from the origin
  world.Step(kFrame);
  const Vec3 gap = Vec3(5, 5, 5) - vcam->transform().position();
  EXPECT_FLOAT_EQ(gap.x, 0);
  EXPECT_GT(gap.y, 4.0f);
  EXPECT_LT(gap.y, 5.0f);
  EXPECT_GT(gap.z, gap.y) << "a larger damping keeps more of the gap";
}

// The same stretch of game time gives the same place whatever the frame rate or time scale.
TEST(CameraDamping, IndependentOfFrameRateAndFollowsGameTime) {
  // Each case covers 0.6 seconds of game time; the last needs 2.4 real seconds because 2.4 * 0.25
  // = 0.6. The step counts are 18, 36, 72 and 144.
  struct Case {
    double realStep;
    float timeScale;
    double realSeconds;
  };
  constexpr Case kCases[] = {
      {1.0 / 30, 1, 0.6},
      {1.0 / 60, 1, 0.6},
      {1.0 / 120, 1, 0.6},
      {1.0 / 60, 0.25f, 2.4},
  };
  std::vector<Vec3> reached;
  for (const Case& c : kCases) {
    World world;
    world.clock().physicsStep = 1000;
    world.CreateObject("Main Camera")->AddComponent<Camera>();
    Transform* player = &world.CreateObject("Player")->transform();
    auto* v = world.CreateObject("Follow")->AddComponent<VirtualCamera>();
    v->follow = player;
    v->body.xDamping = 0.4f;
    v->body.yDamping = 0.8f;
    v->body.zDamping = 1.6f;
    v->SnapToTarget();
    world.Step(c.realStep);
    player->SetLocalPosition(Vec3(4, -2, 7));
    // Set only after the settling step, so that the scaled time covers just the stretch being
    // compared.
    world.clock().timeScale = c.timeScale;
    for (int n = static_cast<int>(std::lround(c.realSeconds / c.realStep)); n > 0; --n)
      world.Step(c.realStep);
    reached.push_back(v->transform().position());
  }
  // Guards against an empty comparison, since cameras that had all arrived would agree anyway. The
  // slow z axis still has about 1.2 of its 7 units left after 0.6 seconds at damping 1.6.
  EXPECT_GT(glm::length(reached[0] - Vec3(4, 6, 1)), 0.5f) << "still on the way";
  for (size_t i = 1; i < reached.size(); ++i) ExpectNear(reached[i], reached[0], 1e-3f);
}

TEST_F(CameraRigTest, HighestPriorityWinsAndTiesGoToTheLastActivated) {
  vcam->lens.fieldOfView = 60;
  VirtualCamera* close = AddVirtualCamera("Close", 20);
  close->lens.fieldOfView = 30;
  close->body.offset = Vec3(0, 2, -2);
  world.Step(kFrame);
  EXPECT_TRUE(close->isLive());
  EXPECT_FALSE(vcam->isLive());
  EXPECT_EQ(main->transform().position(), Vec3(0, 2, -2));
  EXPECT_FLOAT_EQ(main->fieldOfView, 30);
  EXPECT_EQ(vcam->transform().position(), Vec3(0, 8, -6)) << "standby cameras keep following";

  close->set_enabled(false);
  world.Step(kFrame);
  EXPECT_TRUE(vcam->isLive());
  EXPECT_FLOAT_EQ(main->fieldOfView, 60);

  close->priority = 10;
  // Enabling counts as a new activation, so at 10 against 10 this camera now comes after the other
  // one.
  close->set_enabled(true);
  world.Step(kFrame);
  EXPECT_TRUE(close->isLive()) << "equal priority: activated last";

  // Deactivating the object takes its camera out of the choice, so the other wins even with its
  // priority lowered to 5.
  close->object().SetActive(false);
  vcam->priority = 5;
  world.Step(kFrame);
  EXPECT_TRUE(vcam->isLive());
}

// No step is run: Main must answer from the current state. The mark counts only while its camera
// is active, and with no usable camera left the answer is null.
TEST_F(CameraRigTest, MainCameraIsTheMarkedOneElseTheFirst) {
  Camera* second = world.CreateObject("Second")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), main);
  second->isMain = true;
  EXPECT_EQ(Camera::Main(world), second);
  second->object().SetActive(false);
  EXPECT_EQ(Camera::Main(world), main);
  main->set_enabled(false);
  EXPECT_EQ(Camera::Main(world), nullptr);
}

TEST_F(CameraRigTest, DestroyedFollowTargetLeavesTheCameraInPlace) {
  world.Step(kFrame);
  const Vec3 at = vcam->transform().position();
  world.Destroy(&player->object());
  // Twelve more frames with the target gone; the exact comparison allows no drift and no jump back
  // to the origin.
  Run(0.2);
  EXPECT_EQ(vcam->transform().position(), at);
  EXPECT_EQ(main->transform().position(), at);
}

TEST(CameraProjection, ViewportPointsOfTheView) {
  World world;
  auto* cam = world.CreateObject("Main Camera")->AddComponent<Camera>();
  cam->SetPixelSize(1000, 2000);
  cam->transform().SetLocalPosition(Vec3(1, 2, 3));
  // The z of a viewport point is its distance ahead of the camera, here 13 - 3 = 10.
  const Vec3 ahead = cam->WorldToViewportPoint(Vec3(1, 2, 13));
  ExpectNear(ahead, Vec3(0.5f, 0.5f, 10), 1e-4f, "straight ahead");
  const Vec3 rightUp = cam->WorldToViewportPoint(Vec3(2, 3, 13));
  EXPECT_GT(rightUp.x, 0.5f);
  EXPECT_GT(rightUp.y, 0.5f);
  // The top edge of a 60 degree view, 10 ahead, is tan(30) * 10 above the axis.
  EXPECT_NEAR(cam->WorldToViewportPoint(Vec3(1, 2 + std::tan(glm::radians(30.0f)) * 10, 13)).y, 1,
              1e-4f);
  // Pixels are divided by the size: 250 / 1000 and 1500 / 2000. The y axis is not flipped.
  ExpectNear(cam->ScreenToViewportPoint(Vec3(250, 1500, 0)), Vec3(0.25f, 0.75f, 0), 1e-6f,
             "screen");
}

TEST(CameraTypes, RegisteredUnderTheirSceneNames) {
  RegisterCameraTypes(TypeRegistry::Global());
  const TypeInfo* v = TypeRegistry::Global().Find("VirtualCamera");
  ASSERT_NE(v, nullptr);
  // Scene data refers to fields by these strings, so renaming one has to fail here.
  EXPECT_TRUE(v->HasField("priority") && v->HasField("follow") && v->HasField("body") &&
              v->HasField("lens"));
  const TypeInfo* c = TypeRegistry::Global().Find("Camera");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->HasField("fieldOfView"));
}

}  // namespace
}  // namespace rd

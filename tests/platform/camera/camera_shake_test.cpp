/*
 * Shakes a camera in small worlds and checks the offsets frame by frame until they are gone. Rig
 * builds the world with the shake service first, then the main camera and, unless told otherwise,
 * a virtual camera that places it. The tests start shakes, step the world and compare the main
 * camera with its unshaken pose plus the service's offsets. They cover fading, real time, adding
 * shakes up and the return to rest.
 */
#include "platform/camera/camera_shake.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/world.h"

namespace rd {
namespace {

constexpr double kFrame = 1.0 / 60;

void ExpectNear(const Vec3& a, const Vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

int Frames(double seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

// The shake service exists before any virtual camera, the order in which the game may well
// create them; the brain must still place the camera before the shake offsets it.
struct Rig {
  World world;
  // Must stay declared after world: members are initialized in declaration order, and Instance
  // needs a finished world.
  CameraShake& shake = CameraShake::Instance(world);
  Camera* main = nullptr;
  VirtualCamera* vcam = nullptr;

  explicit Rig(bool withVirtualCamera = true) {
    world.clock().physicsStep = 1000;
    main = world.CreateObject("Main Camera")->AddComponent<Camera>();
    if (!withVirtualCamera) return;
    Transform* player = &world.CreateObject("Player")->transform();
    player->SetLocalPosition(Vec3(2, 0, 5));
    vcam = world.CreateObject("Follow")->AddComponent<VirtualCamera>();
    vcam->follow = player;
    // Turned on two axes, so an offset applied along world axes instead of the camera's own would
    // show up.
    vcam->transform().SetEulerAngles({40, 30, 0});
  }
  void Run(int frames) {
    for (; frames > 0; --frames) world.Step(kFrame);
  }
};

TEST(CameraShake, FadesInThenOutAndIsRemovedInRealTime) {
  for (float timeScale : {1.0f, 0.05f}) {
    Rig rig;
    rig.world.clock().timeScale = timeScale;
    rig.shake.ShakeOnce(2, 2, 0.1f, 1);
    float peak = 0;
    // Fade-in and fade-out last 1.1 seconds, or 66 frames. Stopping at 65 keeps the shake active
    // throughout, and the two frames run afterwards take it past its end. At time scale 0.05 game
    // time would reach only 0.055 seconds, so ending on schedule proves that real time counts.
    for (int i = Frames(1.1) - 1; i > 0; --i) {
      rig.world.Step(kFrame);
      ASSERT_EQ(rig.shake.activeShakes(), 1u) << timeScale;
      const Quat r = rig.vcam->transform().rotation();
      ExpectNear(rig.main->transform().position(),
                 rig.vcam->transform().position() + r * rig.shake.positionOffset(), 1e-4f);
      peak = std::max(peak, glm::length(rig.shake.rotationOffset()));
    }
    EXPECT_GT(peak, 0.2f) << timeScale;
    EXPECT_LT(peak, 2.0f * std::sqrt(3.0f)) << "magnitude 2, one degree per unit on each axis";
    rig.Run(2);
    EXPECT_EQ(rig.shake.activeShakes(), 0u) << timeScale;
    EXPECT_EQ(rig.shake.positionOffset(), Vec3(0));
    EXPECT_EQ(rig.shake.rotationOffset(), Vec3(0));
    EXPECT_EQ(rig.main->transform().position(), rig.vcam->transform().position());
    EXPECT_LT(AngleBetween(rig.main->transform().rotation(), rig.vcam->transform().rotation()),
              1e-3f);
  }
}

TEST(CameraShake, StrengthFollowsTheFade) {
  ShakeInstance s{.magnitude = 1, .fadeInTime = 0.2f, .fadeOutTime = 0.8f};
  struct Case {
    float age;
    float fade;
  };
  // The fade-out starts when the fade-in ends: age 0.6 is 0.4 into 0.8 seconds, which leaves half.
  constexpr Case kCases[] = {{0, 0}, {0.1f, 0.5f}, {0.2f, 1}, {0.6f, 0.5f}, {1.0f, 0}};
  for (const Case& c : kCases) {
    s.age = c.age;
    EXPECT_NEAR(s.fade(), c.fade, 1e-5f) << c.age;
  }
  s.age = 1.0f;
  EXPECT_TRUE(s.finished());
  ShakeInstance sudden{.magnitude = 1, .fadeOutTime = 0.5f};
  EXPECT_FLOAT_EQ(sudden.fade(), 1) << "no fade-in: full strength at once";
}

TEST(CameraShake, ShakesAdd) {
  // Shakes draw their noise by start order, so a silent shake keeps the other one's noise.
  Rig both, first, second;
  both.shake.ShakeOnce(2, 2, 0.1f, 1);
  both.shake.ShakeOnce(1, 5, 0.3f, 0.5f);
  first.shake.ShakeOnce(2, 2, 0.1f, 1);
  first.shake.ShakeOnce(0, 5, 0.3f, 0.5f);
  second.shake.ShakeOnce(0, 2, 0.1f, 1);
  second.shake.ShakeOnce(1, 5, 0.3f, 0.5f);
  bool bothMoved = false;
  // At 0.7 seconds both shakes are still running, since they last 1.1 and 0.8 seconds.
  for (int i = 0; i < Frames(0.7); ++i) {
    for (Rig* r : {&both, &first, &second}) r->world.Step(kFrame);
    ExpectNear(both.shake.positionOffset(),
               first.shake.positionOffset() + second.shake.positionOffset(), 1e-5f);
    ExpectNear(both.shake.rotationOffset(),
               first.shake.rotationOffset() + second.shake.rotationOffset(), 1e-5f);
    // Asks for one frame where both shakes are clearly felt; otherwise the sums could match with
    // one of them near zero.
    if (glm::length(first.shake.rotationOffset()) > 0.05f &&
        glm::length(second.shake.rotationOffset()) > 0.05f)
      bothMoved = true;
  }
  EXPECT_TRUE(bothMoved);
  both.Run(Frames(0.5));
  EXPECT_EQ(both.shake.activeShakes(), 0u);
}

TEST(CameraShake, ACameraNobodyPlacesComesBackToWhereItWas) {
  Rig rig(/*withVirtualCamera=*/false);
  Transform& t = rig.main->transform();
  t.SetLocalPosition(Vec3(1, 2, 3));
  t.SetLocalRotation(FromEuler({20, 10, 0}));
  const Vec3 position = t.localPosition();
  const Quat rotation = t.localRotation();
  // With no fade-in the very first step must already move the camera.
  rig.shake.ShakeOnce(3, 4, 0, 0.5f);
  rig.world.Step(kFrame);
  EXPECT_GT(glm::length(t.localPosition() - position), 1e-3f);
  rig.Run(Frames(0.25));
  // The bound is 0.15 units per unit of magnitude on each axis, about 0.78 for magnitude 3.
  // Offsets piling up from frame to frame could exceed it.
  EXPECT_LT(glm::length(t.localPosition() - position), 3 * 0.15f * std::sqrt(3.0f)) << "no drift";
  // Makes 1 + 15 + 18 = 34 frames, about 0.57 seconds, so the 0.5 second shake is over and the
  // starting pose must be back.
  rig.Run(Frames(0.3));
  ExpectNear(t.localPosition(), position, 1e-5f);
  EXPECT_LT(AngleBetween(t.localRotation(), rotation), 1e-2f);
}

}  // namespace
}  // namespace rd

/*
 * Sums the running noise shakes into one position and one rotation offset per frame and lays them
 * on the main camera. Update ages and samples each shake, drops the finished ones, then hands over
 * to ApplyTo. ApplyTo remembers the camera and the exact offset it applied, so that the offset can
 * be taken off again next frame if the brain has not overwritten the pose.
 */
#include "platform/camera/camera_shake.h"

#include <glm/gtc/noise.hpp>

#include "platform/camera/camera.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace rd {
namespace {

constexpr float kCellsPerRoughness = 3.0f;

// Rows of the noise plane for the n-th shake: off the lattice (where gradient noise is 0) and
// far apart, so shakes and axes do not move in step. Counted, not drawn, so the shared random
// stream of a replay is untouched.
Vec3 SeedFor(uint32_t n) {
  // Shake 1 gets the rows 17.5, 23.21 and 28.79. The modulo keeps the values small enough for
  // float precision, at the price of repeating rows after 1024 shakes.
  const float base = 0.37f + 17.13f * static_cast<float>(n % 1024);
  return {base, base + 5.71f, base + 11.29f};
}

}  // namespace

// With a fade-in of 0.1 and a fade-out of 0.5, age 0.35 gives 1 - 0.25 / 0.5 = 0.5. A zero fade-in
// never reaches the first division, since age is not below 0, and a zero fade-out returns before
// the second.
float ShakeInstance::fade() const {
  if (age < fadeInTime) return age / fadeInTime;
  if (fadeOutTime <= 0) return age <= fadeInTime ? 1.0f : 0.0f;
  const float out = 1.0f - (age - fadeInTime) / fadeOutTime;
  return out < 0 ? 0 : out;
}

CameraShake::CameraShake(World& world) : world_(world) {
  world_.Service<CameraBrain>();
  hook_ = world_.AddHook(Phase::AfterUpdate, [this] { Update(); });
}

CameraShake::~CameraShake() { world_.RemoveHook(hook_); }

CameraShake& CameraShake::Instance(World& world) { return world.Service<CameraShake>(); }

void CameraShake::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
  ShakeInstance s;
  s.magnitude = magnitude;
  s.roughness = roughness;
  s.fadeInTime = fadeInTime > 0 ? fadeInTime : 0;
  s.fadeOutTime = fadeOutTime > 0 ? fadeOutTime : 0;
  s.seed = SeedFor(started_++);
  shakes_.push_back(s);
}

void CameraShake::Update() {
  const float dt = world_.clock().realStep;
  position_offset_ = Vec3(0);
  rotation_offset_ = Vec3(0);
  for (ShakeInstance& s : shakes_) {
    s.age += dt;
    s.tick += dt * s.roughness * kCellsPerRoughness;
    // Finished shakes add nothing and are erased only after the loop, because erasing here would
    // upset the iteration.
    if (s.finished()) continue;
    const Vec3 n{glm::perlin(Vec2(s.tick, s.seed.x)), glm::perlin(Vec2(s.tick, s.seed.y)),
                 glm::perlin(Vec2(s.tick, s.seed.z))};
    s.noise = n * (s.magnitude * s.fade());
    position_offset_ += s.noise * positionInfluence;
    rotation_offset_ += s.noise * rotationInfluence;
  }
  std::erase_if(shakes_, [](const ShakeInstance& s) { return s.finished(); });
  ApplyTo(Camera::Main(world_));
}

void CameraShake::ApplyTo(Camera* camera) {
  const CameraBrain& brain = world_.Service<CameraBrain>();
  const bool placed = brain.drivenFrame() == world_.clock().frame && brain.drivenCamera() == camera;
  // A camera the brain has just placed no longer carries the old offset, so subtracting it would
  // shift the pose the wrong way. A camera that is no longer the main one still has to be given
  // its own pose back.
  if (Camera* last = shaken_.get(); last && (!placed || last != camera)) {
    Transform& t = last->transform();
    // The shake was multiplied on the right, so its inverse goes on the right too. The position
    // offset was stored in world axes and is subtracted as it stands.
    t.SetRotation(t.rotation() * glm::inverse(applied_rotation_));
    t.SetPosition(t.position() - applied_position_);
  }
  shaken_.reset();
  applied_position_ = Vec3(0);
  applied_rotation_ = kIdentity;
  if (!camera || (position_offset_ == Vec3(0) && rotation_offset_ == Vec3(0))) return;
  Transform& t = camera->transform();
  // Taken before the shake turns the camera, so the position offset follows the unshaken axes.
  const Quat base = t.rotation();
  applied_position_ = base * position_offset_;
  applied_rotation_ = FromEuler(rotation_offset_);
  t.SetPosition(t.position() + applied_position_);
  t.SetRotation(base * applied_rotation_);
  shaken_ = camera;
}

}  // namespace rd

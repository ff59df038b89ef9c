#pragma once
// One-off camera shakes, summed and laid over the main camera. A World service with a single
// instance: CameraShake::Instance(world) (= world.Service<CameraShake>()).
//
// Order: runs in Phase::AfterUpdate right after CameraBrain (this service creates the brain
// before adding its own hook, and hooks of one phase run in the order added), so the offset
// goes on top of the pose the live virtual camera has just given the main camera. When no
// virtual camera placed the main camera this frame, last frame's offset is taken off first, so
// shaking never drifts a camera nobody else moves.
//
// Clock: shakes run on real time (the unscaled step), so a shake started by a hit stays lively
// through the slow motion that the same hit starts.
//
// Each shake is smooth gradient noise, one channel per axis: its strength rises linearly from
// 0 to `magnitude` over fadeInTime, then falls linearly to 0 over fadeOutTime, and then it is
// removed. Shakes add. The sum moves the camera by positionOffset() along its own axes and
// turns it by rotationOffset() (Euler degrees, about its own axes).

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace rd {

class Camera;
class World;

struct ShakeInstance {
  float magnitude = 0;
  float roughness = 0;
  float fadeInTime = 0;
  float fadeOutTime = 0;
  float age = 0;   // real seconds since the start
  float tick = 0;  // position along the noise
  Vec3 seed{0};    // distinct noise rows per axis
  Vec3 noise{0};   // the last sample, each channel in about [-1, 1], times the fade and magnitude

  // Strength factor at the current age: 0..1.
  float fade() const;
  bool finished() const { return age >= fadeInTime + fadeOutTime; }
};

class CameraShake {
 public:
  explicit CameraShake(World& world);
  ~CameraShake();
  CameraShake(const CameraShake&) = delete;
  CameraShake& operator=(const CameraShake&) = delete;

  static CameraShake& Instance(World& world);

  // magnitude: strength (see the influences); roughness: how fast it wobbles, about
  // 3 x roughness noise cells per second; times in real seconds (0 = at once).
  void ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);

  // Offsets per unit of magnitude: world units along the camera's axes, degrees about them.
  Vec3 positionInfluence{0.15f};
  Vec3 rotationInfluence{1.0f};

  size_t activeShakes() const { return shakes_.size(); }
  const std::vector<ShakeInstance>& shakes() const { return shakes_; }
  // The sum of this frame's shakes; zero once the last one is removed.
  Vec3 positionOffset() const { return position_offset_; }
  Vec3 rotationOffset() const { return rotation_offset_; }

 private:
  void Update();
  void ApplyTo(Camera* camera);

  World& world_;
  uint64_t hook_ = 0;
  std::vector<ShakeInstance> shakes_;
  uint32_t started_ = 0;
  Vec3 position_offset_{0};
  Vec3 rotation_offset_{0};
  // What was laid on `shaken_` last frame, to take off when nobody else moved the camera.
  Ref<Camera> shaken_;
  Vec3 applied_position_{0};
  Quat applied_rotation_{1, 0, 0, 0};
};

}  // namespace rd

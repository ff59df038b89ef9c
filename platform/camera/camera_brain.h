#pragma once
// Hands the highest-priority virtual camera to the main camera. A World service:
// world.Service<CameraBrain>(), created by the first virtual camera that becomes active.
//
// Runs in Phase::AfterUpdate, after every OnLateFrame: first it steps the framing body of every
// active-and-enabled virtual camera (live or not, so a switch finds each one in place) by the
// scaled frame step, then it copies the live camera's world position, world rotation and lens
// field of view to Camera::Main. A switch between cameras is a cut. CameraShake runs after it
// in the same phase (see camera_shake.h).

#include <cstdint>
#include <vector>

#include "platform/core/object.h"

namespace rd {

class Camera;
class VirtualCamera;
class World;

class CameraBrain {
 public:
  explicit CameraBrain(World& world);
  ~CameraBrain();
  CameraBrain(const CameraBrain&) = delete;
  CameraBrain& operator=(const CameraBrain&) = delete;

  // The highest priority among active-and-enabled virtual cameras; at equal priority the one
  // activated last. Null when there is none.
  VirtualCamera* live() const;
  // Active-and-enabled virtual cameras, in activation order.
  const std::vector<VirtualCamera*>& cameras() const { return cameras_; }

  // The camera placed in frame `drivenFrame()` (the clock's frame number; 0 = never).
  Camera* drivenCamera() const { return driven_.get(); }
  uint64_t drivenFrame() const { return driven_frame_; }

 private:
  friend class VirtualCamera;
  void Add(VirtualCamera* camera);
  void Remove(VirtualCamera* camera);
  void Update();

  World& world_;
  uint64_t hook_ = 0;
  std::vector<VirtualCamera*> cameras_;
  Ref<Camera> driven_;
  uint64_t driven_frame_ = 0;
};

}  // namespace rd

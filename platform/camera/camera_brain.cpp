/*
 * Steps the virtual cameras once a frame from a world hook, then copies the winner's pose and
 * field of view onto the main camera. It also records which camera it placed and in which frame,
 * which CameraShake reads to learn whether the pose is fresh.
 */
#include "platform/camera/camera_brain.h"

#include <algorithm>

#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/world.h"

namespace rd {

CameraBrain::CameraBrain(World& world) : world_(world) {
  hook_ = world_.AddHook(Phase::AfterUpdate, [this] { Update(); });
}

CameraBrain::~CameraBrain() { world_.RemoveHook(hook_); }

VirtualCamera* CameraBrain::live() const {
  VirtualCamera* best = nullptr;
  // The list is in activation order, so >= lets the later of two equals win: priorities 10, 20, 20
  // give the third camera.
  for (VirtualCamera* c : cameras_)
    if (!best || c->priority >= best->priority) best = c;
  return best;
}

void CameraBrain::Add(VirtualCamera* camera) {
  if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end())
    cameras_.push_back(camera);
}

void CameraBrain::Remove(VirtualCamera* camera) { std::erase(cameras_, camera); }

void CameraBrain::Update() {
  const float dt = world_.clock().frameStep;
  for (VirtualCamera* c : cameras_) c->UpdateBody(dt);
  VirtualCamera* from = live();
  Camera* main = Camera::Main(world_);
  // Leaving here keeps the old driven frame number, so the main camera does not count as placed
  // this frame.
  if (!from || !main) return;
  Transform& src = from->transform();
  Transform& dst = main->transform();
  dst.SetPosition(src.position());
  dst.SetRotation(src.rotation());
  main->fieldOfView = from->lens.fieldOfView;
  driven_ = main;
  driven_frame_ = world_.clock().frame;
}

}  // namespace rd

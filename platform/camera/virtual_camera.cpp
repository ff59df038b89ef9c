/*
 * Moves a virtual camera after its follow target with separate damping on each axis, and enters or
 * leaves the brain's list as it is activated or deactivated. The brain calls UpdateBody each
 * frame, which either jumps to the desired position or closes part of the gap.
 */
#include "platform/camera/virtual_camera.h"

#include <cmath>

#include "platform/camera/camera_brain.h"
#include "platform/core/world.h"

namespace rd {
namespace {

// ln(100): a damping of d seconds leaves 1% of a gap after d seconds.
constexpr float kLogResidual = 4.60517019f;

// With damping 1 and dt 0.5 the result is 0.9; a second such step leaves 1% of the gap.
float FollowFraction(float dt, float damping) {
  if (damping <= 0) return 1;
  return 1.0f - std::exp(-dt * kLogResidual / damping);
}

}  // namespace

Quat VirtualCamera::BodyFrame() const {
  if (body.worldSpaceOffset) return kIdentity;
  // Only yaw is kept, so tilting the camera up or down does not swing the offset.
  return FromEuler({0, ToEuler(transform().rotation()).y, 0});
}

Vec3 VirtualCamera::desiredPosition() const {
  const Transform* target = follow.get();
  if (!target) return transform().position();
  return target->position() + BodyFrame() * body.offset;
}

void VirtualCamera::UpdateBody(float dt) {
  // Returning before the snap flag is read keeps a requested snap pending until there is a target.
  if (!follow) return;
  Transform& self = transform();
  const Vec3 desired = desiredPosition();
  if (snap_) {
    snap_ = false;
    self.SetPosition(desired);
    return;
  }
  const Quat frame = BodyFrame();
  const Vec3 current = self.position();
  // The gap is turned into the body frame so each damping acts on its own axis, then turned back
  // to world axes below.
  Vec3 gap = glm::inverse(frame) * (desired - current);
  gap.x *= FollowFraction(dt, body.xDamping);
  gap.y *= FollowFraction(dt, body.yDamping);
  gap.z *= FollowFraction(dt, body.zDamping);
  self.SetPosition(current + frame * gap);
}

bool VirtualCamera::isLive() const {
  auto* brain = world().FindService<CameraBrain>();
  return brain && brain->live() == this;
}

void VirtualCamera::OnActivate() { world().Service<CameraBrain>().Add(this); }

void VirtualCamera::OnDeactivate() {
  if (auto* brain = world().FindService<CameraBrain>()) brain->Remove(this);
}

}  // namespace rd

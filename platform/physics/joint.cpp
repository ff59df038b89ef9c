/*
 * Keeps a joint registered with the physics world while it is active, deriving the two frames of
 * its rest pose before the first registration.
 */
#include "platform/physics/joint.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/detail/impl.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace rd {

Joint::~Joint() {
  if (physics_) physics_->Unregister(*this);
}

void Joint::FixFrames() {
  using physics_detail::Pose;
  ownFrame_ = Pose{anchor * transform().lossyScale(), physics_detail::FrameRotation(axis, swingAxis)};
  const Pose own = physics_detail::PoseOf(transform());
  if (Rigidbody* other = connectedBody.get())
    connectedFrame_ = physics_detail::PoseOf(other->transform()).Inverse() * own * ownFrame_;
  else
    connectedFrame_ = own * ownFrame_;
  framesFixed_ = true;
}

void Joint::OnActivate() {
  // Later activations keep the frames already fixed, so bodies that moved while the joint was
  // disabled are pulled back to the old rest pose.
  if (!framesFixed_) FixFrames();
  world().Service<PhysicsWorld>().Register(*this);
}

void Joint::OnDeactivate() {
  if (physics_) physics_->Unregister(*this);
}

}  // namespace rd

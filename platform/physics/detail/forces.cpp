// Forces, torques and explosions on built bodies.

#include "platform/physics/detail/impl.h"

#include "platform/physics/rigidbody.h"

namespace rd::physics_detail {

// Ignores bodies outside the world and kinematic ones, whose inverse mass of 0 could not be
// divided by below.
void Impl::AddForce(BodyRec* b, const Vec3& f, ForceMode mode) {
  if (!b->inWorld || b->kinematic) return;
  btRigidBody& bt = *b->bt;
  switch (mode) {
    case ForceMode::Force:
      bt.applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      // Dividing by the inverse mass multiplies by the mass: 3 on a mass of 2 becomes a force of
      // 6.
      bt.applyCentralForce(ToBt(f) / bt.getInvMass());
      break;
    case ForceMode::Impulse:
      bt.applyCentralImpulse(ToBt(f));
      break;
    case ForceMode::VelocityChange:
      bt.setLinearVelocity(bt.getLinearVelocity() + ToBt(f));
      break;
  }
  Wake(b);
}

void Impl::AddTorque(BodyRec* b, const Vec3& t, ForceMode mode) {
  if (!b->inWorld || b->kinematic) return;
  btRigidBody& bt = *b->bt;
  const btMatrix3x3& invI = bt.getInvInertiaTensorWorld();
  switch (mode) {
    case ForceMode::Force:
      bt.applyTorque(ToBt(t));
      break;
    case ForceMode::Acceleration:
      // Inverting the inverse inertia gives the tensor itself, so the turn rate gained does not
      // depend on shape or mass.
      bt.applyTorque(invI.inverse() * ToBt(t));
      break;
    case ForceMode::Impulse:
      bt.applyTorqueImpulse(ToBt(t));
      break;
    case ForceMode::VelocityChange:
      bt.setAngularVelocity(bt.getAngularVelocity() + ToBt(t));
      break;
  }
  Wake(b);
}

void Impl::Explode(BodyRec* b, float strength, const Vec3& centre, float radius, float up, ForceMode mode) {
  if (!b->inWorld || b->kinematic) return;
  const Vec3 com = ToVec(b->bt->getWorldTransform().getOrigin());
  Vec3 point = com;
  float distance = glm::length(com - centre);
  for (const ColliderRec* r : b->solids) {
    Vec3 q = ClosestPoint(r, centre);
    float d = glm::length(q - centre);
    // The first solid replaces the centre of mass even if farther, so distance is measured to a
    // surface.
    if (r == b->solids.front() || d < distance) {
      distance = d;
      point = q;
    }
  }
  if (radius > 0 && distance > radius) return;
  // Linear falloff: strength 10, radius 4 and distance 1 give 7.5. A radius of 0 or less means
  // full strength at any distance.
  const float amount = radius > 0 ? strength * (1.f - distance / radius) : strength;
  const Vec3 from = centre - Vec3(0, up, 0);
  Vec3 dir = point - from;
  // With the centre inside a solid and no lift, the nearest point is the centre itself and gives
  // no direction.
  if (glm::dot(dir, dir) < 1e-12f) dir = com - from;
  if (glm::dot(dir, dir) < 1e-12f) dir = kUp;
  AddForce(b, glm::normalize(dir) * amount, mode);
}

}  // namespace rd::physics_detail

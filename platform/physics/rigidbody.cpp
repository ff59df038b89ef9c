/*
 * Keeps a body's settings and velocities in the component and carries them to the Bullet body
 * through a record that is null while the body takes no part. Setters store the value first, then
 * either invalidate the record or apply the change to the built body at once. Calls that need the
 * live body go through Built, which syncs pending work and may still give null; getters then fall
 * back to the stored velocity or the transform.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cassert>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/collision.h"
#include "platform/physics/detail/impl.h"
#include "platform/physics/physics_world.h"

namespace rd {

using physics_detail::BodyRec;
using physics_detail::Pose;
using physics_detail::ToBt;
using physics_detail::ToVec;

namespace {
// The body's record once it is built, or null.
BodyRec* Built(BodyRec* rec, PhysicsWorld* physics) {
  if (!rec) return nullptr;
  // Sync comes before inWorld is read, because a registered body may still be waiting to be built.
  physics->impl().Sync();
  return rec->inWorld ? rec : nullptr;
}
}  // namespace

Rigidbody::Rigidbody() : OnContactStep(*this, "OnContactStep") {}

Rigidbody::~Rigidbody() {
  if (physics_) physics_->Unregister(*this);
}

void Rigidbody::OnActivate() {
  assert(std::none_of(object().components().begin(), object().components().end(),
                      [this](const auto& c) { return c.get() != this && dynamic_cast<Rigidbody*>(c.get()); }) &&
         "one rigid body per object");
  world().Service<PhysicsWorld>().Register(*this);
}

void Rigidbody::OnDeactivate() {
  if (physics_) physics_->Unregister(*this);
  // Cleared after leaving the world, so a body enabled again starts at rest unless a velocity is
  // set while it is out.
  velocity_ = angularVelocity_ = Vec3(0);
}

void Rigidbody::Changed() {
  if (rec_) physics_->impl().Invalidate(rec_);
}

void Rigidbody::set_mass(float kg) {
  if (mass_ == kg) return;
  mass_ = kg;
  Changed();
}

void Rigidbody::set_drag(float d) {
  if (drag_ == d) return;
  drag_ = d;
  if (BodyRec* b = Built(rec_, physics_)) physics_->impl().ApplyBodySettings(b);
}

void Rigidbody::set_angularDrag(float d) {
  if (angularDrag_ == d) return;
  angularDrag_ = d;
  if (BodyRec* b = Built(rec_, physics_)) physics_->impl().ApplyBodySettings(b);
}

void Rigidbody::set_useGravity(bool v) {
  if (useGravity_ == v) return;
  useGravity_ = v;
  if (BodyRec* b = Built(rec_, physics_)) {
    physics_->impl().ApplyBodySettings(b);
    // Bullet does not move a sleeping body, so one at rest in mid-air would hang there after
    // gravity is turned on.
    physics_->impl().Wake(b);
  }
}

void Rigidbody::set_isKinematic(bool v) {
  if (isKinematic_ == v) return;
  isKinematic_ = v;
  Changed();
}

void Rigidbody::set_collisionDetectionMode(CollisionDetectionMode m) {
  if (ccd_ == m) return;
  ccd_ = m;
  if (BodyRec* b = Built(rec_, physics_)) physics_->impl().ApplyBodySettings(b);
}

void Rigidbody::set_rollingFriction(float r) {
  // Clamped before the comparison: -1 becomes 0, and a body already at 0 returns early.
  r = std::max(r, 0.f);
  if (rollingFriction_ == r) return;
  rollingFriction_ = r;
  // A body waiting to be built takes it then; a kinematic one takes it when it turns dynamic.
  if (rec_ && rec_->bt && !rec_->kinematic) rec_->bt->setRollingFriction(r);
}

Vec3 Rigidbody::position() const {
  if (BodyRec* b = Built(rec_, physics_); b && !b->kinematic) return physics_->impl().PivotPose(b).position;
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (BodyRec* b = Built(rec_, physics_); b && !b->kinematic) return physics_->impl().PivotPose(b).rotation;
  return transform().rotation();
}

namespace {
void Place(physics_detail::Impl& impl, BodyRec* b, const Pose& pivot) {
  // Pending moves are dropped, or the next step would carry the body away from where it was just
  // placed.
  b->hasMovePosition = b->hasMoveRotation = false;
  if (!b->kinematic) {
    impl.Teleport(b, pivot);
    return;
  }
  // Bullet's origin is the centre of mass: an unrotated pivot at (0, 2, 0) with com (0, 0.5, 0)
  // gives (0, 2.5, 0).
  btTransform t = ToBt(pivot * Pose{b->com, kIdentity});
  b->bt->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms, so equal
  // ones keep a teleport from counting as a fast move.
  b->bt->setInterpolationWorldTransform(t);
  b->interpolationKnown = false;
  impl.dynamics.updateSingleAabb(b->bt.get());
  b->target = pivot;
  impl.PlaceAttached(b, pivot);
}
}  // namespace

void Rigidbody::set_position(const Vec3& p) {
  // Written first because the pivot is read back from the transform, joining the new position to
  // the current rotation.
  transform().SetPosition(p);
  if (BodyRec* b = Built(rec_, physics_)) {
    Pose pivot = physics_detail::PoseOf(transform());
    Place(physics_->impl(), b, pivot);
  }
}

void Rigidbody::set_rotation(const Quat& q) {
  transform().SetRotation(q);
  if (BodyRec* b = Built(rec_, physics_)) {
    Pose pivot = physics_detail::PoseOf(transform());
    Place(physics_->impl(), b, pivot);
  }
}

void Rigidbody::MovePosition(const Vec3& p) {
  if (!rec_) {
    transform().SetPosition(p);
    return;
  }
  rec_->hasMovePosition = true;
  rec_->movePosition = p;
  physics_->impl().Touch(rec_);
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (!rec_) {
    transform().SetRotation(q);
    return;
  }
  rec_->hasMoveRotation = true;
  // Normalised so the stored rotation carries no scale: a w of 2 with zero x, y and z becomes 1.
  rec_->moveRotation = glm::normalize(q);
  physics_->impl().Touch(rec_);
}

Vec3 Rigidbody::velocity() const {
  if (BodyRec* b = Built(rec_, physics_)) return ToVec(b->bt->getLinearVelocity());
  return velocity_;
}

void Rigidbody::set_velocity(const Vec3& v) {
  // Stored even for a kinematic body, whose Bullet velocity is left alone because it comes from
  // its moves.
  velocity_ = v;
  if (BodyRec* b = Built(rec_, physics_); b && !b->kinematic) {
    b->bt->setLinearVelocity(ToBt(v));
    physics_->impl().Wake(b);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (BodyRec* b = Built(rec_, physics_)) return ToVec(b->bt->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::set_angularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  if (BodyRec* b = Built(rec_, physics_); b && !b->kinematic) {
    b->bt->setAngularVelocity(ToBt(w));
    physics_->impl().Wake(b);
  }
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (BodyRec* b = Built(rec_, physics_)) return ToVec(b->bt->getWorldTransform().getOrigin());
  return transform().position();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  // Without a built body the force is dropped, not kept for later.
  if (BodyRec* b = Built(rec_, physics_)) physics_->impl().AddForce(b, force, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (BodyRec* b = Built(rec_, physics_)) physics_->impl().AddTorque(b, torque, mode);
}

void Rigidbody::AddExplosionForce(float strength, const Vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (BodyRec* b = Built(rec_, physics_)) physics_->impl().Explode(b, strength, centre, radius, upwardsModifier, mode);
}

bool Rigidbody::IsSleeping() const {
  BodyRec* b = Built(rec_, physics_);
  // A body that is not built counts as awake.
  return b && b->bt->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (BodyRec* b = Built(rec_, physics_); b && !b->kinematic) physics_->impl().Wake(b);
}

void Rigidbody::Sleep() {
  if (BodyRec* b = Built(rec_, physics_); b && !b->kinematic) {
    // Motion is cleared first, so the body does not resume its old velocity when something wakes
    // it.
    b->bt->setLinearVelocity(btVector3(0, 0, 0));
    b->bt->setAngularVelocity(btVector3(0, 0, 0));
    b->bt->setActivationState(ISLAND_SLEEPING);
  }
}

}  // namespace rd

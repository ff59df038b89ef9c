/*
 * Keeps the physics world in step with the shape fields of colliders. Activation registers a
 * collider with the PhysicsWorld service, and deactivation or destruction unregisters it. In
 * between, a setter here that changes a value calls Reshape, which does nothing while physics_ is
 * null. Dims turns a subclass's fields and scale into the shape's measurements.
 */
#include "platform/physics/collider.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/detail/impl.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace rd {

using physics_detail::ShapeDims;
using physics_detail::ShapeKind;

Collider::~Collider() {
  if (physics_) physics_->Unregister(*this);
  ForgetIgnored();
}

bool Collider::Ignores(const Collider* other) const {
  return std::find(ignored_.begin(), ignored_.end(), other) != ignored_.end();
}

void Collider::ForgetIgnored() {
  // Takes this collider out of its partners' lists so they keep no dangling pointer to it.
  // Skipping itself matters: erasing from ignored_ here would invalidate the loop.
  for (const Collider* p : ignored_)
    if (p != this) std::erase(const_cast<Collider*>(p)->ignored_, this);
  ignored_.clear();
}

void Collider::set_isTrigger(bool v) {
  if (isTrigger_ == v) return;
  isTrigger_ = v;
  Reshape();
}

void Collider::set_center(const Vec3& v) {
  if (center_ == v) return;
  center_ = v;
  Reshape();
}

void Collider::Reshape() {
  if (physics_) physics_->Reshape(*this);
}

// Searches this object first, then its ancestors; a disabled body is passed over and the search
// goes on upwards.
Rigidbody* Collider::attachedRigidbody() const {
  for (const SceneObject* o = &object(); o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->enabled()) return rb;
  return nullptr;
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
  if (physics_) {
    physics_detail::Impl& impl = physics_->impl();
    impl.Sync();
    if (rec_ && rec_->built) return impl.ClosestPoint(rec_, point);
  }
  // Without a built shape, the answer comes from the transform: into local space, nearest point
  // there, and back. The centre keeps the scale's sign so mirroring moves it, while Dims gets
  // absolute values.
  Vec3 scale = transform().lossyScale();
  ShapeDims d = Dims(glm::abs(scale));
  physics_detail::Pose pose = physics_detail::PoseOf(transform()) * physics_detail::Pose{center_ * scale, kIdentity};
  return pose.Apply(ClosestPointLocal(d, pose.ApplyInverse(point)));
}

void Collider::OnActivate() { world().Service<PhysicsWorld>().Register(*this); }

void Collider::OnDeactivate() {
  if (physics_) physics_->Unregister(*this);
}

void Collider::OnDestroyed() { ForgetIgnored(); }

void BoxCollider::set_size(const Vec3& v) {
  if (size_ == v) return;
  size_ = v;
  Reshape();
}

ShapeDims BoxCollider::Dims(const Vec3& scale) const {
  ShapeDims d;
  d.kind = ShapeKind::Box;
  d.halfExtents = glm::abs(size_ * scale) * 0.5f;
  return d;
}

void SphereCollider::set_radius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  Reshape();
}

ShapeDims SphereCollider::Dims(const Vec3& scale) const {
  ShapeDims d;
  d.kind = ShapeKind::Sphere;
  // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1, 3,
  // 2) gives 1.5.
  d.radius = std::abs(radius_) * std::max({scale.x, scale.y, scale.z});
  return d;
}

void CapsuleCollider::set_radius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  Reshape();
}

void CapsuleCollider::set_height(float h) {
  if (height_ == h) return;
  height_ = h;
  Reshape();
}

void CapsuleCollider::set_direction(CapsuleDirection dir) {
  if (direction_ == dir) return;
  direction_ = dir;
  Reshape();
}

ShapeDims CapsuleCollider::Dims(const Vec3& scale) const {
  const int axis = std::clamp(static_cast<int>(direction_), 0, 2);
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::max(across, scale[i]);
  ShapeDims d;
  d.kind = ShapeKind::Capsule;
  d.axis = axis;
  d.radius = std::abs(radius_) * across;
  // The height includes both caps: height 2 and radius 0.5 at scale 1 leave 0.5. A height below
  // the diameter gives 0, a sphere.
  d.halfHeight = std::max(0.f, std::abs(height_) * scale[axis] * 0.5f - d.radius);
  return d;
}

}  // namespace rd

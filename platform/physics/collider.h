#pragma once
// Colliders: the shapes that take part in physics. A collider belongs to the rigid body on
// its own object or, failing that, on the nearest parent (attachedRigidbody); a collider
// with no body is static. Only colliders that are active-and-enabled take part: a disabled
// collider, or one below an inactive object, is invisible to queries and callbacks.
//
// Sizes are in the object's local units and scale with the object's lossy scale (a sphere
// takes the largest axis, a capsule's radius the largest of the two axes across it).
// Changing a shape field through its setter re-shapes the collider at once; the pose of a
// static collider follows its transform at each physics step (or PhysicsWorld::SyncTransforms).

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/detail/geometry.h"
#include "platform/json/codec.h"

namespace rd {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderRec;
struct Impl;
}  // namespace physics_detail

class Collider : public Behaviour {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void set_isTrigger(bool v);
  // Offset of the shape's centre from the object's origin, in local units.
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& v);

  // The rigid body this collider moves with: the first enabled body on this object or a
  // parent; null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // Point of this collider nearest to `point` (world space); `point` itself when it is
  // inside. Uses the pose physics last saw for a collider that takes part, its transform
  // otherwise.
  Vec3 ClosestPoint(const Vec3& point) const;
  // True while the collider takes part in the physics world.
  bool inPhysics() const { return rec_ != nullptr; }
  // How many colliders this one is kept from (PhysicsWorld::IgnoreCollision).
  int ignoredCount() const { return static_cast<int>(ignored_.size()); }

  // The shape in world units for an object of lossy scale `scale`, centred on the centre.
  virtual physics_detail::ShapeDims Dims(const Vec3& scale) const = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("isTrigger", &Collider::isTrigger_);
    f.Field(Within("center", -1e5, 1e5), &Collider::center_);
  }

  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroyed() override;

 protected:
  Collider() = default;
  // Shape fields changed: re-shape if taking part.
  void Reshape();

 private:
  friend struct physics_detail::Impl;
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  Vec3 center_{0};
  physics_detail::ColliderRec* rec_ = nullptr;
  PhysicsWorld* physics_ = nullptr;
  // The colliders this one is kept from, each listing this one in turn. A handful at most
  // (a puppet's other muscles), so a scan beats any set; a collider leaving clears its
  // entries from its partners only.
  std::vector<const Collider*> ignored_;
  bool Ignores(const Collider* other) const;
  void ForgetIgnored();
};

class BoxCollider final : public Collider {
 public:
  const Vec3& size() const { return size_; }
  void set_size(const Vec3& v);
  physics_detail::ShapeDims Dims(const Vec3& scale) const override;

  template <class F>
  static void Describe(F& f) {
    Collider::Describe(f);
    f.Field(Within("size", 0, 10000), &BoxCollider::size_);
  }

 private:
  Vec3 size_{1};
};

class SphereCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  physics_detail::ShapeDims Dims(const Vec3& scale) const override;

  template <class F>
  static void Describe(F& f) {
    Collider::Describe(f);
    f.Field(Within("radius", 0, 10000), &SphereCollider::radius_);
  }

 private:
  float radius_ = 0.5f;
};

// Scene data writes the direction as its number (0, 1, 2).
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

class CapsuleCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  // Full length including both caps; a height below twice the radius makes a sphere.
  float height() const { return height_; }
  void set_height(float h);
  CapsuleDirection direction() const { return direction_; }
  void set_direction(CapsuleDirection d);
  physics_detail::ShapeDims Dims(const Vec3& scale) const override;

  template <class F>
  static void Describe(F& f) {
    Collider::Describe(f);
    f.Field(Within("radius", 0, 10000), &CapsuleCollider::radius_);
    f.Field(Within("height", 0, 10000), &CapsuleCollider::height_);
    f.Field("direction", &CapsuleCollider::direction_);
  }

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace rd

template <>
struct rd::json::EnumNames<rd::CapsuleDirection> {
  static constexpr std::array<std::pair<rd::CapsuleDirection, std::string_view>, 3> values{{
      {rd::CapsuleDirection::X, "X"},
      {rd::CapsuleDirection::Y, "Y"},
      {rd::CapsuleDirection::Z, "Z"},
  }};
};

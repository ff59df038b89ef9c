#pragma once
// A rigid body: moves its object (and the colliders attached to it) by physics.
//
// Dynamic bodies are simulated; after each physics step their pose is written to their
// transform. A dynamic body whose transform is set from outside is teleported to it at the
// next step (velocity kept). Kinematic bodies are not simulated: at each step they take the
// pose of their transform, or the pose given to MovePosition/MoveRotation since the last
// step, and that move gives them a velocity with which they push dynamic bodies. Forces do
// nothing to kinematic bodies.
//
// Taking part: a body takes part while it is active-and-enabled (disabling it is like
// removing it: its colliders then belong to the next body up, or are static).

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/physics/guarded_event.h"
#include "platform/json/codec.h"

namespace rd {

class PhysicsWorld;
struct Collision;
namespace physics_detail {
struct BodyRec;
struct Impl;
}  // namespace physics_detail

enum class ForceMode {
  Force,           // newtons, applied over the next physics step
  Acceleration,    // like Force, ignoring the mass
  Impulse,         // newton-seconds, applied at once
  VelocityChange,  // metres per second added at once, ignoring the mass
};

// For dynamic bodies. A kinematic body moved by MovePosition is swept whatever its mode.
enum class CollisionDetectionMode {
  Discrete,    // overlap tested at each step's pose
  Continuous,  // fast movers are swept, so they do not pass through thin colliders
};

class Rigidbody final : public Behaviour {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void set_mass(float kg);
  // Linear and angular damping, per second (0 = none).
  float drag() const { return drag_; }
  void set_drag(float d);
  float angularDrag() const { return angularDrag_; }
  void set_angularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void set_useGravity(bool v);
  bool isKinematic() const { return isKinematic_; }
  void set_isKinematic(bool v);
  CollisionDetectionMode collisionDetectionMode() const { return ccd_; }
  void set_collisionDetectionMode(CollisionDetectionMode m);
  // How hard a dynamic body is to roll over what it touches: the torque that resists rolling
  // is this share of the contact's push, times the friction of the other side (0 = rolls
  // freely, like a hard ball). Soft round things, a limb lying on the floor, stop rolling
  // with a little of it. Code only, not scene data.
  float rollingFriction() const { return rollingFriction_; }
  void set_rollingFriction(float r);

  // World pose of the body's object. For a kinematic body that is its transform; for a
  // dynamic one the simulated pose.
  Vec3 position() const;
  Quat rotation() const;
  // Teleports the body and its object at once, without a velocity.
  void set_position(const Vec3& p);
  void set_rotation(const Quat& q);
  // Moves the body at the next physics step. A kinematic body travels there, gaining the
  // velocity of the move; a move longer than half its thinnest collider is swept, so the
  // triggers and colliders it passes through are reported as entered. A dynamic body is
  // teleported there, keeping its velocity. The last call before a step wins. On a body that
  // does not take part (inactive) it moves the transform at once.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  Vec3 velocity() const;
  void set_velocity(const Vec3& v);
  // Radians per second about world axes.
  Vec3 angularVelocity() const;
  void set_angularVelocity(const Vec3& w);
  Vec3 worldCenterOfMass() const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // A push away from `centre`, with the same shape for every mode:
  //   d = distance from `centre` to the body's nearest solid collider point (its centre of
  //       mass when it has no solid collider); 0 when the centre is inside;
  //   nothing when radius > 0 and d > radius; otherwise amount = strength * (1 - d / radius)
  //       (full strength when radius is 0);
  //   direction = from the centre lowered by `upwardsModifier` along world down to that
  //       point, so a positive modifier lifts;
  //   applied to the centre of mass as AddForce(direction * amount, mode).
  void AddExplosionForce(float strength, const Vec3& centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  // Raised every physics step while one of this body's solid colliders touches another
  // collider, after the step's behaviour callbacks of that pair. The flag is false on the
  // first step of a touch and true on every later step of the same touch. The Collision
  // describes the other party; the reference is valid for the call only. A throwing handler
  // is logged and fails alone.
  GuardedEvent<const Collision&, bool> OnContactStep;
  // Whether OnContactStep goes on after the first step of a touch with a static collider
  // (one with no body). A puppet turns this off for its muscles: a foot standing on the
  // floor then costs nothing per step. Code only, not scene data.
  bool continuingStaticContacts = true;

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("mass", 0.001, 1e6), &Rigidbody::mass_);
    f.Field(Within("drag", 0, 10000), &Rigidbody::drag_);
    f.Field(Within("angularDrag", 0, 10000), &Rigidbody::angularDrag_);
    f.Field("useGravity", &Rigidbody::useGravity_);
    f.Field("isKinematic", &Rigidbody::isKinematic_);
    f.Field("collisionDetectionMode", &Rigidbody::ccd_);
  }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  friend struct physics_detail::Impl;
  friend class PhysicsWorld;
  void Changed();

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  CollisionDetectionMode ccd_ = CollisionDetectionMode::Discrete;
  float rollingFriction_ = 0;
  // Held while the body is out of the physics world, handed to it when it enters.
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
  physics_detail::BodyRec* rec_ = nullptr;
  PhysicsWorld* physics_ = nullptr;
};

}  // namespace rd

// Scene files may name the mode as well as number it.
template <>
struct rd::json::EnumNames<rd::CollisionDetectionMode> {
  static constexpr std::array<std::pair<rd::CollisionDetectionMode, std::string_view>, 2> values{{
      {rd::CollisionDetectionMode::Discrete, "Discrete"},
      {rd::CollisionDetectionMode::Continuous, "Continuous"},
  }};
};

#pragma once
// The one physics world of a World (world.Service<PhysicsWorld>()), shared by every loaded
// scene. Served by Bullet; nothing of Bullet shows outside platform/physics/detail.
//
// Stepping: once per engine physics step, with the engine's step length (clock.physicsStep,
// which slow motion shortens). Within the step (world.h's frame order):
//   PhysicsSimulate   colliders and bodies added or changed since the last step are built;
//                     static colliders and kinematic bodies take their transforms' poses
//                     (kinematic bodies: or their MovePosition/MoveRotation targets);
//                     the simulation runs; dynamic bodies write their poses to their
//                     transforms, kinematic ones that were moved likewise.
//   PhysicsCallbacks  trigger and contact callbacks of the step, in a stable order.
//
// Callbacks. A pair of colliders is reported when at least one of the two has an attached
// rigid body, kinematic or dynamic, and the layer matrix lets their layers collide. A trigger
// never pairs with its own rig: a collider on the object the trigger moves with (its body's,
// or its own for a trigger without one) or below it, nor one whose such object holds the
// trigger (judged when the two begin to overlap). Otherwise:
//   - a trigger pair (either is a trigger): Behaviour::OnTriggerEnter(other) once when the
//     two begin to overlap; a body resting inside is not reported again until it has left;
//   - a solid pair: Behaviour::OnContact(collision) once when the touch begins, and
//     Rigidbody::OnContactStep on every step of the touch (on its first step only, for a
//     body with continuingStaticContacts off touching a collider without a body).
// A touch begins at a separation of 1 mm or less. A kinematic sweep that passes through a
// collider reports it without leaving the pair touching, so passing back is a new touch.
// Each is delivered to the behaviours of the collider's object and of its attached body's
// object (once when they are the same), for both sides, skipping behaviours that are not
// active-and-enabled and pairs of which a collider has stopped taking part during delivery.
// A pair whose two bodies are asleep keeps its state until one wakes.
//
// Queries see the colliders that take part, at the poses of the last step or SyncTransforms
// (colliders added since are placed at their transforms when first queried). All of them
// take a layer mask tested against each collider's own object layer, and follow one
// trigger rule: triggers are ignored unless QueryTriggers::Collide is passed. A ray that
// starts inside a collider (or on its surface) does not hit that collider. Rays meet boxes,
// spheres and capsules exactly (closed-form tests over the broadphase trees).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace rd {

class World;
class Collider;
class Rigidbody;
class Joint;
class Transform;
namespace physics_detail {
struct Impl;
}

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the collider's attached body, empty for a static collider
  Transform* transform() const;  // the collider's transform, or null
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const { return world_; }

  Vec3 gravity() const;
  void set_gravity(const Vec3& g);

  // A dynamic body that falls this far below the lowest collider that is not a free body
  // (the ground, the kinematic and static parts of the scene) can never meet anything there
  // again, and lies far beyond sight: it is left behind, no longer simulated, where it was
  // (with the bodies jointed to it). Moving it from code (a velocity, a force, a teleport,
  // a change of its settings) takes it back into the simulation.
  float fallLimit() const;
  void set_fallLimit(float metres);

  // --- queries (see the header comment for what they see)
  // Nearest hit along `direction` (need not be normalised) within `maxDistance`.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, RaycastHit& out,
               QueryTriggers triggers = QueryTriggers::Ignore);
  // Every hit, nearest first, into the caller's buffer; returns how many were written.
  // With more hits than `capacity`, the nearest `capacity` are kept. Allocates nothing.
  int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* buffer, int capacity,
                      LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore);
  // Colliders overlapping the sphere (touching counts), replacing the contents of `out`,
  // in the order the colliders began taking part.
  void OverlapSphere(const Vec3& centre, float radius, LayerMask mask, std::vector<Collider*>& out,
                     QueryTriggers triggers = QueryTriggers::Ignore);
  // The same into the caller's buffer, allocating nothing; returns how many were written.
  // With more than `capacity` overlaps, which ones are kept is unspecified.
  int OverlapSphereNonAlloc(const Vec3& centre, float radius, Collider** buffer, int capacity, LayerMask mask,
                            QueryTriggers triggers = QueryTriggers::Ignore);
  // Same as collider.ClosestPoint(point).
  Vec3 ClosestPoint(const Collider& collider, const Vec3& point) const;

  // --- filtering
  // The layer matrix: whether colliders on layers a and b collide and are reported. All
  // pairs collide by default. A change applies to pairs that meet after it.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  // Keeps two colliders from colliding and being reported (kept across deactivation,
  // forgotten when either is destroyed).
  void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  // Places static colliders and kinematic bodies at their transforms now, as the next step
  // would, for queries that must see this frame's moves.
  void SyncTransforms();

  // For tests and tools.
  int bodyCount() const;
  int colliderCount() const;

  // --- used by the components
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Reshape(Collider& c);
  void Register(Rigidbody& b);
  void Unregister(Rigidbody& b);
  void Register(Joint& j);
  void Unregister(Joint& j);
  physics_detail::Impl& impl() const { return *impl_; }

 private:
  World& world_;
  std::unique_ptr<physics_detail::Impl> impl_;
  uint64_t simulate_hook_ = 0;
  uint64_t callbacks_hook_ = 0;
};

}  // namespace rd

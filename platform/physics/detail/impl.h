#pragma once
// Internals of PhysicsWorld: the Bullet world and one record per collider, body and joint
// that takes part. Records are owned here; components point at theirs while they take part.
//
// Invariant: a record marked dirty is out of the Bullet world and is (re)built by Sync(),
// which every step and every query runs first. Structural changes (a collider or body
// arriving or leaving, a flag or shape change) only mark records dirty, so a rig arriving
// piece by piece is built once.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/collision.h"
#include "platform/physics/detail/dynamics_world.h"
#include "platform/physics/detail/geometry.h"

namespace rd {
class World;
class Behaviour;
class Transform;
class SceneObject;
class Collider;
class Rigidbody;
class Joint;
class PhysicsWorld;
struct RaycastHit;
enum class ForceMode;
enum class QueryTriggers;
}  // namespace rd

namespace rd::physics_detail {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Pose ToPose(const btTransform& t) { return {ToVec(t.getOrigin()), glm::normalize(ToQuat(t.getRotation()))}; }

// btCollisionObject user index: what its user pointer is.
enum ObjectTag : int { kTagNone = 0, kTagBody = 1, kTagCollider = 2 };

struct Impl;
struct BodyRec;
struct JointRec;

struct ColliderRec {
  Impl* impl = nullptr;
  Collider* collider = nullptr;
  const Transform* transform = nullptr;  // the collider's
  const SceneObject* sceneObject = nullptr;  // the collider's (its layer is read each step)
  uint32_t serial = 0;
  size_t index = 0;  // in Impl::colliders
  bool dirty = false;
  bool built = false;
  BodyRec* body = nullptr;  // the body it is built into, if any
  // As built:
  ShapeDims dims;
  ShapeDims made;  // what the Bullet shape was made with (FitShape resizes it since)
  Vec3 scale{1};  // the transform's lossy scale the dims were made for
  int layer = 0;
  bool trigger = false;
  std::unique_ptr<btCollisionShape> shape;
  // Own collision object: a static collider, or a trigger moving with its body.
  std::unique_ptr<btCollisionObject> object;
  // Attached colliders: the shape frame relative to the body's pivot (its object's pose),
  // and the child index in the body's compound (-1 when the shape is the body's shape).
  Pose rel;
  bool onBodyObject = false;
  int child = -1;
  Pose world;  // static colliders: the shape frame as last placed
  uint64_t seen = 0;  // the transform's version when last placed or followed
  struct Watch : TransformWatch {
    ColliderRec* rec = nullptr;
  } watch;  // on Impl::movedColliders
};

struct BodyRec {
  // What every pose sync reads first, together.
  struct Watch : TransformWatch {
    BodyRec* rec = nullptr;
  } watch;  // on Impl::movedBodies
  const Transform* transform = nullptr;  // the body's
  uint64_t seen = 0;   // the transform's version when last placed or written
  bool dirty = false;
  bool inWorld = false;
  bool kinematic = false;  // as built
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  bool moved = false;    // a kinematic move to write to the transform after the step
  bool touched = false;  // listed in Impl::touchedBodies
  bool hasWritten = false;
  // Built of colliders on its own object only, no trigger, at scale `builtScale`: a moved
  // kinematic body then needs no look at its colliders. Known once the orders are refreshed
  // after a build; false until then.
  bool simple = false;
  Vec3 builtScale{1};
  // Kinematic: where the last pose sync put the body, in which step (Impl::stepSerial).
  uint64_t placedStep = 0;
  Quat placedRotation{1, 0, 0, 0};
  btVector3 placedOrigin{0, 0, 0};
  // The rotation of Bullet's interpolation pose, when the velocity derivation set it; false
  // once anything else has placed the body.
  bool interpolationKnown = false;
  Quat interpolationRotation{1, 0, 0, 0};
  std::unique_ptr<btRigidBody> bt;
  std::vector<ColliderRec*> solids;
  std::vector<ColliderRec*> triggers;
  Vec3 com{0};  // centre of mass in the pivot frame

  Impl* impl = nullptr;
  Rigidbody* rb = nullptr;
  uint32_t serial = 0;
  size_t index = 0;
  int depth = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<JointRec*> joints;  // built joints that use this body
  float halfMinExtent = 0;
  Vec3 movePosition{0};
  Quat moveRotation{1, 0, 0, 0};
  Pose target;             // kinematic pivot pose of this step
  Vec3 velocityBefore{0};  // dynamic: linear velocity before this step's solver
  Pose written;            // dynamic: pivot pose last written to the transform
  // Dynamic: where the body lay when it last came to a stop, and for how long it has stayed
  // there (Impl::Still); `resting` once its island was seen asleep.
  btVector3 restOrigin{0, 0, 0};
  btVector3 restAxisX{1, 0, 0};
  btVector3 restAxisY{0, 1, 0};
  float restTime = 0;
  bool resting = false;
  bool fallen = false;  // left behind below the world (Impl::LeaveFallen)
};

struct JointRec {
  Impl* impl = nullptr;
  Joint* joint = nullptr;
  size_t index = 0;
  bool dirty = false;
  BodyRec* own = nullptr;
  BodyRec* other = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
};

// One contact or overlap sample of a collider pair, `a` being the lower serial.
struct Sample {
  uint64_t key = 0;
  ColliderRec* a = nullptr;
  ColliderRec* b = nullptr;
  float separation = 0;
  Vec3 point{0};
  Vec3 normal{0, 1, 0};  // from b towards a
  bool swept = false;    // met on the way by a kinematic sweep, not where the step ended
};

struct PairState {
  uint64_t key = 0;
  ColliderRec* a = nullptr;
  ColliderRec* b = nullptr;
};

struct PendingEvent {
  bool trigger = false;
  bool fresh = false;  // first step of the touch
  bool stepA = false;  // raise OnContactStep on a's body / b's body
  bool stepB = false;
  Ref<Collider> a;
  Ref<Collider> b;
  Vec3 velocityA{0};
  Vec3 velocityB{0};
  int count = 0;
  std::array<ContactPoint, Collision::kMaxContacts> points{};  // normals from b towards a
};

// Receives a ray's hits from Impl::CastRay, in no order, and says how far the ray still
// matters (the walk skips what lies beyond).
struct RayVisitor {
  float limit;  // metres along the ray
  uint32_t mask;
  bool triggers;
  RayVisitor(float l, uint32_t m, bool t) : limit(l), mask(m), triggers(t) {}
  virtual ~RayVisitor() = default;
  // A hit at `distance`, normal of unit length; returns the new limit.
  virtual float Hit(ColliderRec* r, float distance, const Vec3& normal) = 0;
};

// Watches a world's physics work, for benchmarks: every step, delivery and query is
// bracketed by Began and Ended, and each says what it did.
struct Recorder {
  virtual ~Recorder() = default;
  virtual void Began() {}
  virtual void Ended() {}
  virtual void Stepped(float /*dt*/) {}
  // `capacity` 0: the nearest hit only.
  virtual void Ray(const Vec3& /*origin*/, const Vec3& /*dir*/, float /*length*/, uint32_t /*mask*/, bool /*triggers*/,
                   int /*capacity*/) {}
  virtual void Overlap(const Vec3& /*centre*/, float /*radius*/, uint32_t /*mask*/, bool /*triggers*/) {}
};

struct Recording {
  Recorder* recorder;
  explicit Recording(Recorder* r) : recorder(r) {
    if (recorder) recorder->Began();
  }
  ~Recording() {
    if (recorder) recorder->Ended();
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
};

struct PairFilter : btOverlapFilterCallback {
  Impl* impl = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct Impl {
  Impl(World& world, PhysicsWorld& api);
  ~Impl();

  World& world;
  PhysicsWorld& api;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher;
  btDbvtBroadphase broadphase;
  Solver solver;
  DynamicsWorld dynamics;
  PairFilter filter;
  btEmptyShape emptyShape;

  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<JointRec>> joints;
  // The memory of records gone, for the next ones (records.cpp).
  std::vector<void*> spareColliders, spareBodies, spareJoints;
  std::vector<ColliderRec*> dirtyColliders;
  std::vector<BodyRec*> dirtyBodies;
  std::vector<JointRec*> dirtyJoints;
  std::vector<JointRec*> waitingJoints;  // built when their bodies take part
  std::vector<ColliderRec*> scratchColliders;
  std::vector<BodyRec*> scratchBodies;
  std::vector<JointRec*> scratchJoints;
  std::vector<BodyRec*> writeOrder;  // bodies, parents before children
  std::vector<BodyRec*> dynamicOrder;  // the dynamic ones, in the same order
  std::vector<BodyRec*> kinematicOrder;  // and the kinematic ones
  uint64_t stepSerial = 1;  // counts the steps simulated
  bool writeOrderDirty = false;
  bool anyKinematicMove = false;  // a kinematic body moved by MovePosition this step
  // Watches of the records whose transform moved since the last pose sync.
  std::vector<TransformWatch*> movedColliders;
  std::vector<TransformWatch*> movedBodies;
  // Bodies to place at the next pose sync: moved, a child collider moved, or a move asked.
  std::vector<BodyRec*> touchedBodies;
  uint64_t layerEpoch = 0;  // SceneObject::layerEpoch() at the last look at layers
  // What the last pose sync placed from transforms (for tests and benchmarks).
  struct Placed {
    int statics = 0;
    int bodies = 0;
  } placed;
  // Bodies and static colliders built, and colliders, bodies and joints arriving or leaving,
  // since the world began (for tests and benchmarks).
  uint64_t builds = 0;
  uint64_t arrivals = 0;
  uint64_t arrivalsAtTopUp = 0;  // arrivals at the end of the last Sync
  static constexpr uint64_t kBurstArrivals = 8;
  void TopUpSpareRecords();
  uint32_t nextSerial = 1;
  Recorder* recorder = nullptr;  // none but in benchmarks

  std::array<uint32_t, 32> layerMatrix{};

  std::vector<Sample> samples;
  std::vector<Sample> sweepSamples;  // found by this step's kinematic sweeps
  std::vector<PairState> touching;    // pairs touching after the last step, by key
  std::vector<PairState> nextTouching;
  std::vector<PendingEvent> events;
  std::vector<Behaviour*> recipients;
  btAlignedObjectArray<const btDbvtNode*> nodeStack;
  btAlignedObjectArray<const btDbvtNode*> rayStack;

  // --- records
  ColliderRec* Add(Collider& c);
  void Remove(ColliderRec* r);
  BodyRec* Add(Rigidbody& b);
  void Remove(BodyRec* b);
  JointRec* Add(Joint& j);
  void Remove(JointRec* j);
  void Invalidate(ColliderRec* r);
  void Invalidate(BodyRec* b);
  void Invalidate(JointRec* j);
  void InvalidateSubtree(Rigidbody& b);

  // --- building
  void Sync();
  void Resolve(ColliderRec* r);
  void BuildShape(ColliderRec* r);
  // Resizes the built shape to `d` in place, when it stays the same kind of shape.
  bool FitShape(ColliderRec* r, const ShapeDims& d);
  // A body's colliders changed size only: fitted in place, its centre of mass moved.
  void Refit(BodyRec* b, const Pose& pivot, const Vec3& lossyScale);
  // The same for a kinematic body of only its own object's colliders (BodyRec::simple);
  // false when a collider cannot be fitted and the body must be rebuilt.
  bool RefitSimple(BodyRec* b, const Vec3& lossyScale);
  void BuildStatic(ColliderRec* r);
  void BuildBody(BodyRec* b);
  void BuildJoint(JointRec* j);
  void TakeOut(BodyRec* b);
  void TakeOut(JointRec* j);
  void ApplyBodySettings(BodyRec* b);

  // --- stepping
  void Simulate(float dt);
  void SyncPoses(bool beforeStep);
  void SyncLayers();
  void PlaceStatic(ColliderRec* r, const Transform& t);
  void SyncBody(BodyRec* b, bool beforeStep);
  void Touch(BodyRec* b);
  void RefreshOrders();
  void SaveKinematicState(float dt);
  // Records where a kinematic body was put, for the velocity its move gives it.
  void NotePlacement(BodyRec* b, const Quat& rotation, const btVector3& origin);
  // Whether the collider's built shape still fits its transform's scale.
  bool Rescaled(const ColliderRec* r, const Vec3& lossyScale) const;
  void PlaceAttached(BodyRec* b, const Pose& pivot, bool updateBounds = true);
  void Sweep(BodyRec* b, const Pose& from, const Pose& to);
  void WriteBack();
  void Gather();
  void AddEvent(size_t first, size_t last, bool fresh);
  bool BothAsleep(const PairState& s) const;
  void Deliver();
  void SendTrigger(Collider& self, Collider& other);
  void SendContact(Collider& self, const Collision& c);
  template <class Call>
  void SendToBehaviours(Collider& self, const Collider& other, const char* moment, Call&& call);
  Rigidbody* BodyFor(const Collider& c) const;
  void Purge(ColliderRec* r);

  // --- filtering and queries
  bool MayPair(const ColliderRec* x, const ColliderRec* y) const;
  // Whether the pair of the two colliders was touching after the last step.
  bool WasTouching(const ColliderRec* x, const ColliderRec* y) const;
  bool ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const;
  ColliderRec* RecOf(const btCollisionObject* o, int childIndex) const;
  BodyRec* BodyOf(const btCollisionObject* o) const;
  Pose ShapeWorldPose(const ColliderRec* r) const;
  Vec3 ClosestPoint(const ColliderRec* r, const Vec3& p) const;
  bool RayMayHit(const btCollisionObject* o, uint32_t mask, bool triggers) const;
  // A ray from `from` along the unit `dir`, for visit.limit metres.
  void CastRay(const Vec3& from, const Vec3& dir, RayVisitor& visit);
  void RayShape(ColliderRec* r, const btCollisionObject* o, const btCollisionShape* shape, const btTransform& frame,
                const Vec3& from, const Vec3& dir, RayVisitor& visit);
  template <class Fn>
  void ForEachOverlap(const Vec3& centre, float radius, uint32_t mask, bool triggers, Fn&& fn);

  // --- bodies
  Pose PivotPose(const BodyRec* b) const;
  void Teleport(BodyRec* b, const Pose& pivot);
  void AddForce(BodyRec* b, const Vec3& f, ForceMode mode);
  void AddTorque(BodyRec* b, const Vec3& t, ForceMode mode);
  void Explode(BodyRec* b, float strength, const Vec3& centre, float radius, float up, ForceMode mode);
  // Wakes a dynamic body that something outside the simulation pushed or placed: its rest
  // starts anew.
  void Wake(BodyRec* b);
  // Whether a dynamic body has lain still long enough to sleep, by where it went rather than
  // how fast it moved (forces.cpp).
  bool Still(btRigidBody& body, float dt);
  // Stops simulating the dynamic bodies that fell fallLimit below the world.
  void LeaveFallen();
  float fallLimit = 100;  // m
  std::vector<BodyRec*> fallenRig;
};

// Whether Bullet's allocator (bullet_memory.cpp) is in place; referencing it links it in.
bool BulletMemoryInstalled();

// Friction of every collider and body.
inline constexpr float kFriction = 0.6f;

// Bullet's per-child filter inside compounds: whether two child shapes may meet.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1);

// World pose of a transform (without its scale).
Pose PoseOf(const Transform& t);
// The frame of a collider's shape placed by its transform: at its scaled centre.
Pose ShapeFrame(const Collider& c);

inline uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{a} << 32) | b;
}
inline bool InWorld(const btCollisionObject* o) { return o && o->getBroadphaseHandle() != nullptr; }
inline bool Ours(const btCollisionObject* o) {
  return o->getUserIndex() == kTagBody || o->getUserIndex() == kTagCollider;
}

}  // namespace rd::physics_detail

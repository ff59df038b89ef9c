// Records, building, stepping, filtering and forces of the physics world; contacts are in
// contacts.cpp, queries and the public face in physics_world.cpp.

#include "platform/physics/detail/impl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/core/layers.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace rd::physics_detail {
namespace {

constexpr float kGravity = -9.81f;
// A dynamic body's transform further than this from the pose last written is a teleport.
constexpr float kTeleportDistance = 1e-4f;
// Compared with 1 - |dot| of two unit quaternions, about angle squared / 8, so this is a turn of
// roughly 0.0028 radians, or 0.16 degrees.
constexpr float kTeleportTurn = 1e-6f;
constexpr float kFriction = 0.6f;

// Bullet calls this for two child shapes before testing them. Shapes without a record, or with
// records of different worlds, are let through; the rest follow the same rule as whole objects.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* r0 = static_cast<const ColliderRec*>(s0->getUserPointer());
  auto* r1 = static_cast<const ColliderRec*>(s1->getUserPointer());
  if (!r0 || !r1 || r0->impl != r1->impl) return true;
  return r0->impl->MayPair(r0, r1);
}

// Sizes are raised to a small minimum, so a flat or zero-sized collider still yields a usable
// shape. For boxes the margin is a fifth of the thinnest half extent, capped: 0.05 gives 0.01,
// while 0.5 gives 0.04.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDims& d) {
  constexpr float kMin = 1e-4f;
  switch (d.kind) {
    case ShapeKind::Box: {
      Vec3 h = glm::max(d.halfExtents, Vec3(kMin));
      auto s = std::make_unique<btBoxShape>(ToBt(h));
      // Bullet rounds a box's edges by its margin, kept inside the box; small boxes need a
      // small margin or they lose their shape.
      s->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
      return s;
    }
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(std::max(d.radius, kMin));
    case ShapeKind::Capsule: {
      float r = std::max(d.radius, kMin);
      // Bullet's capsule height is the distance between the cap centres, without the caps: a half
      // height of 0.5 gives 1.
      float h = 2 * d.halfHeight;
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

// Counts ancestors, so a root object is 0. WriteBack sorts by it to write parents before children.
int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

// Keeps the order of the remaining entries. A missing value is no error, which lets callers try
// both the solids and the triggers of a body without knowing which holds it.
template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

}  // namespace

// A Pose carries no scale, so the centre's offset is scaled here: a centre at x = 1 under a scale
// of 2 lies 2 units out.
Pose ShapeFrame(const Collider& c) {
  Vec3 scale = c.transform().lossyScale();
  return PoseOf(c.transform()) * Pose{c.center() * scale, Quat(1, 0, 0, 0)};
}

Pose PoseOf(const Transform& t) {
  glm::mat4 m = t.localToWorld();
  return {Vec3(m[3]), t.rotation()};
}

// With this callback installed, Bullet asks it instead of comparing the groups and masks given
// when objects are added, so ShouldPair alone decides.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  return impl->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                          static_cast<const btCollisionObject*>(p1->m_clientObject));
}

Impl::Impl(World& w, PhysicsWorld& a)
    : world(w), api(a), dispatcher(&config), dynamics(&dispatcher, &broadphase, &solver, &config) {
  filter.impl = this;
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  dynamics.setGravity(btVector3(0, kGravity, 0));
  // Static colliders are asleep and only moved by us; their boxes are updated when moved.
  dynamics.setForceUpdateAllAabbs(false);
  // All 32 bits of each row are set: at the start every layer meets every other.
  layerMatrix.fill(0xFFFFFFFFu);
  nodeStack.reserve(256);  // overlap queries then never allocate
  // Per-child filtering inside bodies made of several colliders. The callbacks look only at
  // the shapes' records, so they serve every physics world at once.
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

// Joints leave first because their constraints refer to bodies. The components' pointers into this
// world are nulled, so that one that lives on holds no dangling record.
Impl::~Impl() {
  for (auto& j : joints) {
    if (j->constraint) dynamics.removeConstraint(j->constraint.get());
    j->joint->rec_ = nullptr;
    j->joint->physics_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) dynamics.removeRigidBody(b->bt.get());
    b->rb->rec_ = nullptr;
    b->rb->physics_ = nullptr;
  }
  for (auto& c : colliders) {
    if (InWorld(c->object.get())) dynamics.removeCollisionObject(c->object.get());
    c->collider->rec_ = nullptr;
    c->collider->physics_ = nullptr;
  }
  // Destroyed in order of dependence: constraints refer to bodies, and bodies refer to shapes
  // owned by the collider records.
  joints.clear();
  bodies.clear();
  colliders.clear();
}

// ---------------------------------------------------------------- records

ColliderRec* Impl::Add(Collider& c) {
  // A new record is only queued; Sync builds it later. Its serial is a lasting order used for
  // sorting and pair keys, while its index is its current place in the list and changes when
  // another record is removed.
  auto r = std::make_unique<ColliderRec>();
  ColliderRec* raw = r.get();
  raw->impl = this;
  raw->collider = &c;
  raw->serial = nextSerial++;
  raw->index = colliders.size();
  colliders.push_back(std::move(r));
  raw->dirty = true;
  dirtyColliders.push_back(raw);
  return raw;
}

void Impl::Remove(ColliderRec* r) {
  Purge(r);
  if (r->dirty) EraseValue(dirtyColliders, r);
  if (BodyRec* b = r->body) {
    EraseValue(b->solids, r);
    EraseValue(b->triggers, r);
    r->body = nullptr;
    // The body's shape still refers to this collider's, so the body leaves the world at once and
    // is rebuilt without it by the next Sync.
    Invalidate(b);
  }
  if (InWorld(r->object.get())) dynamics.removeCollisionObject(r->object.get());
  size_t i = r->index;
  // The last record fills the hole and learns its new index. If r is itself the last, the swap
  // changes nothing. The pop destroys the record, so r must not be used afterwards.
  std::swap(colliders[i], colliders.back());
  colliders[i]->index = i;
  colliders.pop_back();
}

BodyRec* Impl::Add(Rigidbody& rb) {
  auto b = std::make_unique<BodyRec>();
  BodyRec* raw = b.get();
  raw->impl = this;
  raw->rb = &rb;
  raw->serial = nextSerial++;
  raw->index = bodies.size();
  bodies.push_back(std::move(b));
  raw->dirty = true;
  dirtyBodies.push_back(raw);
  writeOrderDirty = true;
  // Colliders below may be static or bound to a body higher up; queued again, they look for their
  // nearest body. Resolve passes over a Rigidbody whose rec_ is null, so the returned record has
  // to be stored there before the next Sync.
  InvalidateSubtree(rb);
  return raw;
}

void Impl::Remove(BodyRec* b) {
  TakeOut(b);
  if (b->dirty) EraseValue(dirtyBodies, b);
  // Copied because both lists are emptied before the colliders are queued again.
  std::vector<ColliderRec*> attached = b->solids;
  attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
  b->solids.clear();
  b->triggers.clear();
  for (ColliderRec* r : attached) {
    // Cleared first, or Invalidate would go back to this body and queue a record about to be
    // destroyed.
    r->body = nullptr;
    Invalidate(r);
  }
  size_t i = b->index;
  std::swap(bodies[i], bodies.back());
  bodies[i]->index = i;
  bodies.pop_back();
  // writeOrder still holds the pointer to the destroyed record; the flag makes WriteBack rebuild
  // the list before reading it.
  writeOrderDirty = true;
}

JointRec* Impl::Add(Joint& jt) {
  auto j = std::make_unique<JointRec>();
  JointRec* raw = j.get();
  raw->impl = this;
  raw->joint = &jt;
  raw->index = joints.size();
  joints.push_back(std::move(j));
  raw->dirty = true;
  dirtyJoints.push_back(raw);
  return raw;
}

void Impl::Remove(JointRec* j) {
  TakeOut(j);
  if (j->dirty) EraseValue(dirtyJoints, j);
  // A joint that could not be built is in this list and not among the dirty ones, so both have to
  // be searched before the record goes.
  EraseValue(waitingJoints, j);
  size_t i = j->index;
  std::swap(joints[i], joints.back());
  joints[i]->index = i;
  joints.pop_back();
}

// Unbinds the collider, takes it out of Bullet and queues it. The dirty flag keeps it from being
// queued twice. Its body has to be rebuilt too, but the body's other colliders stay bound to it.
void Impl::Invalidate(ColliderRec* r) {
  if (r->dirty) return;
  if (BodyRec* b = r->body) {
    EraseValue(b->solids, r);
    EraseValue(b->triggers, r);
    r->body = nullptr;
    Invalidate(b);
  }
  if (InWorld(r->object.get())) dynamics.removeCollisionObject(r->object.get());
  r->built = false;
  r->dirty = true;
  dirtyColliders.push_back(r);
}

// Takes the body out of the world but keeps its btRigidBody, so that its velocities survive the
// rebuild.
void Impl::Invalidate(BodyRec* b) {
  if (b->dirty) return;
  TakeOut(b);
  b->dirty = true;
  dirtyBodies.push_back(b);
}

void Impl::Invalidate(JointRec* j) {
  if (j->dirty) return;
  TakeOut(j);
  EraseValue(waitingJoints, j);
  j->dirty = true;
  dirtyJoints.push_back(j);
}

void Impl::InvalidateSubtree(Rigidbody& rb) {
  std::vector<Collider*> below;
  rb.object().GetComponentsInChildren<Collider>(below);
  for (Collider* c : below)
    if (c->rec_) Invalidate(c->rec_);
}

void Impl::TakeOut(BodyRec* b) {
  // Iterates over a copy: Invalidate reaches TakeOut(JointRec*), which erases the joint from
  // b->joints. Joints go before the body because their constraints refer to it.
  std::vector<JointRec*> js = b->joints;
  for (JointRec* j : js) Invalidate(j);
  if (b->inWorld) {
    dynamics.removeRigidBody(b->bt.get());
    b->inWorld = false;
  }
  // Solids that are built into the body have no collision object of their own, so only triggers
  // are left to remove.
  for (ColliderRec* r : b->triggers)
    if (InWorld(r->object.get())) dynamics.removeCollisionObject(r->object.get());
}

void Impl::TakeOut(JointRec* j) {
  if (j->constraint) {
    // Bullet holds a plain pointer to the constraint, so it must leave the world before reset()
    // destroys it.
    dynamics.removeConstraint(j->constraint.get());
    j->constraint.reset();
  }
  if (j->own) EraseValue(j->own->joints, j);
  if (j->other) EraseValue(j->other->joints, j);
  j->own = j->other = nullptr;
}

// ---------------------------------------------------------------- building

void Impl::Sync() {
  // Colliders go first, then bodies, then joints, since each stage needs the one before. One
  // changed collider on a jointed body shows why: resolving it queues the body, taking the body
  // out queues the joint, and the later stages of the same pass rebuild both.
  while (!dirtyColliders.empty() || !dirtyBodies.empty() || !dirtyJoints.empty()) {
    // Swapping gives the stage a list that does not change while its calls queue more records, and
    // both vectors keep their capacity.
    scratchColliders.swap(dirtyColliders);
    for (ColliderRec* r : scratchColliders) {
      r->dirty = false;
      Resolve(r);
    }
    scratchColliders.clear();

    scratchBodies.swap(dirtyBodies);
    for (BodyRec* b : scratchBodies) {
      b->dirty = false;
      BuildBody(b);
    }
    // A newly built body may be what a waiting joint lacked, so all of them are tried again. They
    // hold no constraint and are in no body's list, so they can be queued directly; BuildJoint
    // parks them again if they still lack something.
    if (!scratchBodies.empty()) {
      for (JointRec* j : waitingJoints) {
        j->dirty = true;
        dirtyJoints.push_back(j);
      }
      waitingJoints.clear();
    }
    scratchBodies.clear();

    scratchJoints.swap(dirtyJoints);
    for (JointRec* j : scratchJoints) {
      j->dirty = false;
      BuildJoint(j);
    }
    scratchJoints.clear();
  }
}

// Walks up from the collider's own object and takes the first Rigidbody that has a record: a
// collider under a wheel under a car joins the wheel if that has a body, otherwise the car. With
// none found it becomes static.
void Impl::Resolve(ColliderRec* r) {
  BodyRec* body = nullptr;
  for (SceneObject* o = &r->collider->object(); o && !body; o = o->parent())
    for (const auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_) {
        body = rb->rec_;
        break;
      }
  if (body) {
    r->body = body;
    body->solids.push_back(r);  // sorted into solids and triggers when the body is built
    // Does nothing if another collider has already queued this body, so many colliders lead to one
    // rebuild.
    Invalidate(body);
  } else {
    BuildStatic(r);
  }
}

void Impl::BuildShape(ColliderRec* r) {
  const Collider& c = *r->collider;
  // The absolute scale keeps the sizes positive under a mirrored object.
  ShapeDims d = c.Dims(glm::abs(c.transform().lossyScale()));
  // An unchanged size keeps its Bullet shape. The shape's user pointer is the way back from a
  // Bullet hit to the record, so a new shape must get it at once.
  if (!r->shape || !(d == r->dims)) {
    r->shape = MakeShape(d);
    r->shape->setUserPointer(r);
  }
  r->dims = d;
  // Layer and trigger state are copies; SyncPoses compares them with the component to notice a
  // change.
  r->layer = c.object().layer();
  r->trigger = c.isTrigger();
}

void Impl::BuildStatic(ColliderRec* r) {
  BuildShape(r);
  r->world = ShapeFrame(*r->collider);
  r->child = -1;
  if (!r->object) r->object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *r->object;
  o.setCollisionShape(r->shape.get());
  o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                      (r->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  // Pointer and tag belong together: BodyOf reads the tag to know which record type the pointer
  // leads to.
  o.setUserPointer(r);
  o.setUserIndex(kTagCollider);
  o.setFriction(kFriction);
  o.setWorldTransform(ToBt(r->world));
  o.setInterpolationWorldTransform(o.getWorldTransform());
  // Asleep like Bullet's own static bodies: pairs of two sleepers are skipped.
  o.forceActivationState(ISLAND_SLEEPING);
  dynamics.addCollisionObject(&o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
  r->built = true;
}

// Measures the colliders, picks the body's shape, places the Bullet body at the centre of mass and
// adds it, then adds the triggers as objects of their own. The body must be out of the world on
// entry, as a new or invalidated one is.
void Impl::BuildBody(BodyRec* b) {
  Rigidbody& rb = *b->rb;
  const Pose pivot = PoseOf(rb.transform());
  const Pose pivotInverse = pivot.Inverse();

  // Resolve puts new colliders among the solids whatever they are, so both lists are merged and
  // split again. Sorting by serial makes the child order independent of the order in which they
  // were queued.
  std::vector<ColliderRec*> all = std::move(b->solids);
  all.insert(all.end(), b->triggers.begin(), b->triggers.end());
  std::sort(all.begin(), all.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  b->solids.clear();
  b->triggers.clear();
  b->halfMinExtent = std::numeric_limits<float>::max();
  float volume = 0;
  Vec3 weighted(0);
  for (ColliderRec* r : all) {
    BuildShape(r);
    const Collider& c = *r->collider;
    // A collider on the body's own object needs no trip through world space, so its relative pose
    // stays free of that rounding. One on a child object is measured from its world pose.
    r->onBodyObject = &c.object() == &rb.object();
    Vec3 offset = c.center() * c.transform().lossyScale();
    r->rel = r->onBodyObject ? Pose{offset, Quat(1, 0, 0, 0)} : pivotInverse * ShapeFrame(c);
    b->halfMinExtent = std::min(b->halfMinExtent, HalfMinExtent(r->dims));
    if (r->trigger) {
      b->triggers.push_back(r);
    } else {
      b->solids.push_back(r);
      // The floor keeps the division below from being by zero for a flat collider. Volumes of 1 at
      // x = 0 and 3 at x = 4 put the centre of mass at 12 / 4 = 3.
      float v = std::max(Volume(r->dims), 1e-9f);
      volume += v;
      weighted += v * r->rel.position;
    }
  }
  // Without colliders the minimum would stay at the largest float; 0 switches continuous collision
  // off in ApplyBodySettings.
  if (all.empty()) b->halfMinExtent = 0;
  b->com = b->solids.empty() ? Vec3(0) : weighted / volume;

  btCollisionShape* shape = &emptyShape;
  b->compound.reset();
  // A single collider on a child object still needs a compound, which holds its rotation and lets
  // SyncPoses move it.
  if (b->solids.size() == 1 && b->solids[0]->onBodyObject) {
    // The common case: the centre of mass is the shape's centre, so the shape is the body's.
    shape = b->solids[0]->shape.get();
    b->solids[0]->child = -1;
  } else if (!b->solids.empty()) {
    // No child tree: a linear walk over a few children is as fast and allocates nothing
    // during ray casts.
    b->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b->solids.size()));
    for (size_t i = 0; i < b->solids.size(); ++i) {
      ColliderRec* r = b->solids[i];
      // Bullet takes a body's origin as its centre of mass, so children are shifted by -com.
      Pose local{r->rel.position - b->com, r->rel.rotation};
      b->compound->addChildShape(ToBt(local), r->shape.get());
      // Must match the order of addChildShape: RecOf, ShapeWorldPose and SyncPoses find the child
      // by this number.
      r->child = static_cast<int>(i);
    }
    shape = b->compound.get();
  }
  // A solid that used to be static or a trigger still has its own object. It has to go, or the
  // collider would collide twice and ShapeWorldPose would read the old pose.
  for (ColliderRec* r : b->solids) {
    if (InWorld(r->object.get())) dynamics.removeCollisionObject(r->object.get());
    r->object.reset();
    r->built = true;
  }

  bool created = false;
  if (!b->bt) {
    // The zero mass is provisional; ApplyBodySettings sets the real one.
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape);
    b->bt = std::make_unique<btRigidBody>(ci);
    created = true;
  } else {
    b->bt->setCollisionShape(shape);
  }
  btRigidBody& bt = *b->bt;
  bt.setUserPointer(b);
  bt.setUserIndex(kTagBody);
  // Runs after the shape is set, from which it computes the inertia, and before addRigidBody,
  // because Bullet leaves bodies flagged static out of its list of moving ones.
  ApplyBodySettings(b);
  const btTransform placed = ToBt(pivot * Pose{b->com, Quat(1, 0, 0, 0)});
  bt.setWorldTransform(placed);
  bt.setInterpolationWorldTransform(placed);
  // The component's velocities count for the first build only; a rebuilt body goes on with those
  // Bullet has.
  if (created) {
    bt.setLinearVelocity(ToBt(rb.velocity_));
    bt.setAngularVelocity(ToBt(rb.angularVelocity_));
  }
  bt.setInterpolationLinearVelocity(bt.getLinearVelocity());
  bt.setInterpolationAngularVelocity(bt.getAngularVelocity());
  dynamics.addRigidBody(&bt, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b->inWorld = true;
  // SyncPoses compares the transform with this pose to tell an outside change from the
  // simulation's own writing.
  b->written = pivot;
  b->hasWritten = true;
  b->depth = Depth(rb.object());
  writeOrderDirty = true;

  for (ColliderRec* r : b->triggers) {
    if (!r->object) r->object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *r->object;
    o.setCollisionShape(r->shape.get());
    // Moved by us with its body; never asleep, so a body resting inside keeps being seen.
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o.setUserPointer(r);
    o.setUserIndex(kTagCollider);
    o.forceActivationState(DISABLE_DEACTIVATION);
    // Marks a shape that is not a child of the compound.
    r->child = -1;
    o.setWorldTransform(ToBt(pivot * r->rel));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    dynamics.addCollisionObject(&o, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
    r->built = true;
  }
}

void Impl::ApplyBodySettings(BodyRec* b) {
  const Rigidbody& rb = *b->rb;
  btRigidBody& bt = *b->bt;
  b->kinematic = rb.isKinematic_;
  // Read before setMassProps, which flags a body of zero mass as static; written back after it,
  // they leave a kinematic body kinematic and nothing more.
  int flags = bt.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b->kinematic) {
    bt.setMassProps(0, btVector3(0, 0, 0));
    bt.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Asleep, a kinematic body would ignore its moves.
    bt.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // To Bullet a mass of 0 means immovable, so a dynamic body gets at least a tiny one.
    float m = std::max(rb.mass_, 1e-4f);
    // Stands in when the body has no solids to compute from: a mass of 2 gives 0.2 about each
    // axis.
    btVector3 inertia(m * 0.1f, m * 0.1f, m * 0.1f);
    btCollisionShape* shape = bt.getCollisionShape();
    if (shape != &emptyShape) shape->calculateLocalInertia(m, inertia);
    bt.setMassProps(m, inertia);
    bt.setCollisionFlags(flags);
    bt.forceActivationState(ACTIVE_TAG);
    bt.setDeactivationTime(0);
  }
  // setMassProps changes the local inertia only; the world tensor, which AddTorque reads, is
  // derived here.
  bt.updateInertiaTensor();
  int bodyFlags = bt.getFlags();
  // The flag matters as well as the value: without it, addRigidBody would give the body the
  // world's gravity again. setGravity multiplies by the mass, so the mass must already be set.
  if (rb.useGravity_) {
    bt.setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
    bt.setGravity(dynamics.getGravity());
  } else {
    bt.setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    bt.setGravity(btVector3(0, 0, 0));
  }
  // Our drag is a per-second rate (v' = -drag v); Bullet's damping is the fraction lost
  // per second.
  bt.setDamping(1.f - std::exp(-std::max(rb.drag_, 0.f)), 1.f - std::exp(-std::max(rb.angularDrag_, 0.f)));
  // Bodies below these speeds for two seconds fall asleep (joined bodies together). A limp
  // ragdoll at rest keeps a faint tremble at its joint limits and may stay awake.
  bt.setSleepingThresholds(0.2f, 0.5f);
  bt.setFriction(kFriction);
  if (!b->kinematic && rb.ccd_ == CollisionDetectionMode::Continuous && b->halfMinExtent > 0) {
    // Bullet sweeps the body once it moves farther in a step than its thinnest half measure. The
    // swept sphere stays inside the shape: a half extent of 0.1 gives a threshold of 0.1 and a
    // radius of 0.09.
    bt.setCcdMotionThreshold(b->halfMinExtent);
    bt.setCcdSweptSphereRadius(0.9f * b->halfMinExtent);
  } else {
    // A threshold of 0 turns the sweep off.
    bt.setCcdMotionThreshold(0);
  }
}

void Impl::BuildJoint(JointRec* j) {
  Joint& jt = *j->joint;
  Rigidbody* ownRb = jt.object().GetComponent<Rigidbody>();
  BodyRec* own = ownRb ? ownRb->rec_ : nullptr;
  Rigidbody* otherRb = jt.connectedBody.get();
  BodyRec* other = otherRb ? otherRb->rec_ : nullptr;
  // No connected body means a joint to the world, which is fine; one that is set but not yet in
  // the world is not. A joint lacking an end, or joining a body to itself, waits until Sync has
  // built another body.
  if (!own || !own->inWorld || (otherRb && (!other || !other->inWorld)) || own == other) {
    if (std::find(waitingJoints.begin(), waitingJoints.end(), j) == waitingJoints.end()) waitingJoints.push_back(j);
    return;
  }
  // Skipped once framesFixed_ is set, so a rebuild after the bodies have moved keeps the frames
  // the joint had.
  if (!jt.framesFixed_) jt.FixFrames();
  // The stored frames are relative to the pivot and Bullet's to the centre of mass: with com at y
  // = 1, an anchor at y = 1.5 becomes 0.5. For a joint to the world the second frame is used as it
  // is, since Bullet's fixed body sits at the origin.
  Pose frameA = Pose{-own->com, Quat(1, 0, 0, 0)} * jt.ownFrame_;
  Pose frameB = other ? Pose{-other->com, Quat(1, 0, 0, 0)} * jt.connectedFrame_ : jt.connectedFrame_;
  btRigidBody& a = *own->bt;
  btRigidBody& bb = other ? *other->bt : btTypedConstraint::getFixedBody();
  constexpr float kDeg = 3.14159265f / 180.f;
  switch (jt.type) {
    case JointType::ConeTwist: {
      auto c = std::make_unique<btConeTwistConstraint>(a, bb, ToBt(frameA), ToBt(frameB));
      c->setLimit(jt.swing1Limit * kDeg, jt.swing2Limit * kDeg, jt.twistLimit * kDeg);
      j->constraint = std::move(c);
      break;
    }
    case JointType::Hinge: {
      // A hinge turns about its frame's z axis; ours is built with x along `axis`.
      Quat toZ = glm::angleAxis(1.5707963f, kUp);
      // A quarter turn about y carries z onto x, so Bullet's hinge axis falls on the frame's x
      // axis. Both frames get the same turn, which leaves the angle between them unchanged.
      Pose ha{frameA.position, glm::normalize(frameA.rotation * toZ)};
      Pose hb{frameB.position, glm::normalize(frameB.rotation * toZ)};
      auto c = std::make_unique<btHingeConstraint>(a, bb, ToBt(ha), ToBt(hb));
      c->setLimit(jt.lowLimit * kDeg, jt.highLimit * kDeg, 0.9f, 0.3f, 0.5f);  // less bounce off the limits
      j->constraint = std::move(c);
      break;
    }
    case JointType::Fixed:
      j->constraint = std::make_unique<btFixedConstraint>(a, bb, ToBt(frameA), ToBt(frameB));
      break;
  }
  // Between two kinematic bodies the solver has nothing to do.
  j->constraint->setEnabled(!(own->kinematic && (!other || other->kinematic)));
  // Bullet's parameter disables collisions between the two bodies, hence the negation.
  dynamics.addConstraint(j->constraint.get(), !jt.enableCollision);
  j->own = own;
  j->other = other;
  // Listed at both ends, so that taking out either body also removes the constraint that refers to
  // it.
  own->joints.push_back(j);
  if (other) other->joints.push_back(j);
}

// ---------------------------------------------------------------- stepping

Pose Impl::PivotPose(const BodyRec* b) const {
  // Undoes the shift to the centre of mass. The offset is applied in the body's frame, so it turns
  // with the body.
  return ToPose(b->bt->getWorldTransform()) * Pose{-b->com, Quat(1, 0, 0, 0)};
}

void Impl::Teleport(BodyRec* b, const Pose& pivot) {
  btRigidBody& bt = *b->bt;
  btTransform t = ToBt(pivot * Pose{b->com, Quat(1, 0, 0, 0)});
  bt.setWorldTransform(t);
  // The interpolation pose jumps along, so the move is not read as motion.
  bt.setInterpolationWorldTransform(t);
  bt.activate(true);
  dynamics.updateSingleAabb(&bt);
  // Without this the next SyncPoses could see a difference and teleport the body again.
  b->written = pivot;
  PlaceAttached(b, pivot);
}

// Bounds can be left alone right before a step: triggers do not sleep, and the step updates the
// bounds of what is awake.
void Impl::PlaceAttached(BodyRec* b, const Pose& pivot, bool updateBounds) {
  for (ColliderRec* r : b->triggers) {
    btTransform t = ToBt(pivot * r->rel);
    r->object->setWorldTransform(t);
    if (updateBounds) dynamics.updateSingleAabb(r->object.get());
  }
}

// Brings changes made to transforms and components into Bullet. With beforeStep true it also uses
// up the requested moves; with false those stay pending and the body keeps its present pose.
// Records that need rebuilding are only queued in the loops and built at the end.
void Impl::SyncPoses(bool beforeStep) {
  for (auto& up : colliders) {
    ColliderRec* r = up.get();
    if (r->dirty || r->body || !r->object) continue;
    const Collider& c = *r->collider;
    // A change of layer, trigger state or size needs a rebuild, because pairs already accepted or
    // refused are not filtered again while the objects overlap.
    if (c.isTrigger() != r->trigger || c.object().layer() != r->layer ||
        !(c.Dims(glm::abs(c.transform().lossyScale())) == r->dims)) {
      Invalidate(r);
      continue;
    }
    Pose w = ShapeFrame(c);
    if (w.position != r->world.position || w.rotation != r->world.rotation) {
      r->world = w;
      r->object->setWorldTransform(ToBt(w));
      r->object->setInterpolationWorldTransform(r->object->getWorldTransform());
      dynamics.updateSingleAabb(r->object.get());
    }
  }

  for (auto& up : bodies) {
    BodyRec* b = up.get();
    if (b->dirty || !b->inWorld) continue;
    Rigidbody& rb = *b->rb;
    bool stale = b->kinematic != rb.isKinematic_;
    // One index runs over both lists: with 2 solids, k = 2 is the first trigger. The loop ends at
    // the first difference.
    for (size_t k = 0; k < b->solids.size() + b->triggers.size() && !stale; ++k) {
      const ColliderRec* r = k < b->solids.size() ? b->solids[k] : b->triggers[k - b->solids.size()];
      const Collider& c = *r->collider;
      stale = c.isTrigger() != r->trigger || c.object().layer() != r->layer ||
              !(c.Dims(glm::abs(c.transform().lossyScale())) == r->dims);
    }
    if (stale) {
      Invalidate(b);
      continue;
    }
    if (beforeStep) b->velocityBefore = ToVec(b->bt->getLinearVelocity());
    const Pose fromTransform = PoseOf(rb.transform());
    Pose pivot = fromTransform;
    if (b->kinematic) {
      // A kinematic body follows its transform, overridden by a requested position or rotation. A
      // request waiting for the step skips this branch in calls made between steps.
      if (beforeStep || !(b->hasMovePosition || b->hasMoveRotation)) {
        if (b->hasMovePosition) pivot.position = b->movePosition;
        if (b->hasMoveRotation) pivot.rotation = b->moveRotation;
        b->moved = b->hasMovePosition || b->hasMoveRotation;
        if (beforeStep) b->hasMovePosition = b->hasMoveRotation = false;
        // Read before the new pose is set below, since it is where the sweep starts.
        const Pose current = PivotPose(b);
        // A longer move could pass through something thin between two steps. With a half measure
        // of 0.1, a requested move of 0.5 is swept and one of 0.05 is not. Changes made through
        // the transform are jumps and are not swept.
        if (beforeStep && b->moved && glm::length(pivot.position - current.position) > b->halfMinExtent)
          Sweep(b, current, pivot);
        b->target = pivot;
        // The interpolation pose stays where the body was: the step derives the body's
        // velocity from the move.
        b->bt->setWorldTransform(ToBt(pivot * Pose{b->com, Quat(1, 0, 0, 0)}));
        // The step updates the bounds of what is awake; queries before it need them now.
        if (!beforeStep) dynamics.updateSingleAabb(b->bt.get());
      } else {
        pivot = PivotPose(b);
      }
    } else if (beforeStep && (b->hasMovePosition || b->hasMoveRotation)) {
      // Starts from Bullet's pose, so a request for a position alone keeps the current rotation,
      // and the reverse.
      pivot = PivotPose(b);
      if (b->hasMovePosition) pivot.position = b->movePosition;
      if (b->hasMoveRotation) pivot.rotation = b->moveRotation;
      b->hasMovePosition = b->hasMoveRotation = false;
      Teleport(b, pivot);
    } else if (!NearlyEqual(fromTransform, b->written, kTeleportDistance, kTeleportTurn)) {
      // The transform no longer matches the pose last written, so something outside the simulation
      // moved it. The tolerance keeps rounding from waking a sleeping body.
      Teleport(b, fromTransform);
    } else {
      pivot = PivotPose(b);
    }

    // Colliders on child objects follow those objects.
    const Pose inverse = fromTransform.Inverse();
    bool childMoved = false;
    for (ColliderRec* r : b->solids) {
      if (r->onBodyObject) continue;
      // Measured from the transform and not from `pivot`: child objects hang from the transform,
      // which a requested move has not reached yet.
      Pose rel = inverse * ShapeFrame(*r->collider);
      if (NearlyEqual(rel, r->rel, 1e-6f, 1e-8f)) continue;
      r->rel = rel;
      // A solid off the body's own object implies a compound, as BuildBody arranges. Passing false
      // puts off the compound's bounds, which are recomputed once after the loop.
      b->compound->updateChildTransform(r->child, ToBt(Pose{rel.position - b->com, rel.rotation}), false);
      childMoved = true;
    }
    if (childMoved) {
      b->compound->recalculateLocalAabb();
      dynamics.updateSingleAabb(b->bt.get());
    }
    for (ColliderRec* r : b->triggers)
      if (!r->onBodyObject) r->rel = inverse * ShapeFrame(*r->collider);
    PlaceAttached(b, pivot, !beforeStep);
  }
  // Builds what the loops queued, so the caller goes on with a complete world.
  if (!dirtyColliders.empty() || !dirtyBodies.empty() || !dirtyJoints.empty()) Sync();
}

namespace {

// Collects what one collider meets along a kinematic move and stores each hit as a contact sample,
// rather than looking for the nearest.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  Impl* impl;
  BodyRec* body;
  ColliderRec* self;
  SweepCallback(Impl* i, BodyRec* b, ColliderRec* s) : impl(i), body(b), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (impl->BodyOf(o) == body) return false;
    if (o->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
    // RecOf gives null for a compound, since the child is not known yet; it passes here and
    // addSingleResult filters the child.
    if (const ColliderRec* r = impl->RecOf(o, -1)) return impl->MayPair(self, r);
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& res, bool normalInWorldSpace) override {
    // For a compound Bullet reports the child's number in the triangle index; a plain shape has
    // none.
    int child = res.m_localShapeInfo ? res.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* hit = impl->RecOf(res.m_hitCollisionObject, child);
    if (!hit || hit == self || !impl->MayPair(self, hit)) return m_closestHitFraction;
    Vec3 n = ToVec(normalInWorldSpace ? res.m_hitNormalLocal
                                      : res.m_hitCollisionObject->getWorldTransform().getBasis() * res.m_hitNormalLocal);
    Sample s;
    s.key = PairKey(self->serial, hit->serial);
    // The lower serial goes first, so a pair has one key and one order whichever collider was
    // swept. With serials 3 and 7, a is 3 and the normal points from b towards a in both cases.
    bool selfFirst = self->serial < hit->serial;
    s.a = selfFirst ? self : hit;
    s.b = selfFirst ? hit : self;
    s.separation = 0;
    s.point = ToVec(res.m_hitPointLocal);
    // Bullet's normal points from the hit collider towards the swept one.
    s.normal = selfFirst ? n : -n;
    impl->sweepSamples.push_back(s);
    return m_closestHitFraction;  // keep collecting every hit on the way
  }
};

}  // namespace

// Sweeps the colliders one by one, triggers included, because Bullet's sweep takes a convex shape
// and not a compound. Each travels between its own world poses at the start and the end.
void Impl::Sweep(BodyRec* b, const Pose& from, const Pose& to) {
  for (size_t k = 0; k < b->solids.size() + b->triggers.size(); ++k) {
    ColliderRec* r = k < b->solids.size() ? b->solids[k] : b->triggers[k - b->solids.size()];
    if (!r->shape->isConvex()) continue;
    SweepCallback cb(this, b, r);
    dynamics.convexSweepTest(static_cast<const btConvexShape*>(r->shape.get()), ToBt(from * r->rel), ToBt(to * r->rel),
                             cb);
  }
}

void Impl::WriteBack() {
  if (writeOrderDirty) {
    writeOrder.clear();
    for (auto& b : bodies) writeOrder.push_back(b.get());
    // Parents come first: writing a parent carries its children along, so a child body's pose must
    // be written after it to hold. Equal depths are ordered by serial, which keeps the result
    // repeatable.
    std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyRec* x, const BodyRec* y) {
      return x->depth != y->depth ? x->depth < y->depth : x->serial < y->serial;
    });
    writeOrderDirty = false;
  }
  for (BodyRec* b : writeOrder) {
    if (!b->inWorld) continue;
    Transform& t = b->rb->transform();
    if (b->kinematic) {
      // Without a requested move the transform is the source of a kinematic body's pose, so there
      // is nothing to write.
      if (!b->moved) continue;
      t.SetPosition(b->target.position);
      t.SetRotation(b->target.rotation);
      b->moved = false;
    } else if (b->bt->isActive()) {
      Pose p = PivotPose(b);
      t.SetPosition(p.position);
      t.SetRotation(p.rotation);
      // Remembered so that the next SyncPoses does not take this write for a teleport.
      b->written = p;
      // Triggers were placed before the step and have to catch up with where it left the body.
      PlaceAttached(b, p);
    }
  }
}

// The order matters: Sync builds what is queued, SyncPoses hands over poses and moves, the step
// runs, WriteBack returns the results to the transforms, and Gather comes last, on the stepped
// world.
void Impl::Simulate(float dt) {
  // Cleared before SyncPoses, whose sweeps fill it again.
  sweepSamples.clear();
  Sync();
  SyncPoses(true);
  // Zero substeps makes Bullet take a single step of exactly dt, with no division into fixed
  // steps. With dt at 0 the poses are still exchanged.
  if (dt > 0) dynamics.stepSimulation(dt, 0);
  WriteBack();
  Gather();
}

// ---------------------------------------------------------------- filtering

bool Impl::MayPair(const ColliderRec* x, const ColliderRec* y) const {
  // Row x, bit y: layers 3 and 8 test bit 256 of row 3. Only x's row is read, so the matrix must
  // be kept symmetric for the order of the two not to matter.
  if ((layerMatrix[static_cast<size_t>(x->layer & 31)] & (1u << (y->layer & 31))) == 0) return false;
  if (!ignored.empty()) {
    const Collider* p = x->collider;
    const Collider* q = y->collider;
    // The lower address goes first, so one entry covers both orders; entries must be stored the
    // same way.
    if (p > q) std::swap(p, q);
    if (ignored.count({p, q})) return false;
  }
  return true;
}

// Null for a static collider, and for objects that carry neither tag. A trigger gives the body it
// moves with.
BodyRec* Impl::BodyOf(const btCollisionObject* o) const {
  switch (o->getUserIndex()) {
    case kTagBody:
      return static_cast<BodyRec*>(o->getUserPointer());
    case kTagCollider:
      return static_cast<ColliderRec*>(o->getUserPointer())->body;
    default:
      return nullptr;
  }
}

ColliderRec* Impl::RecOf(const btCollisionObject* o, int childIndex) const {
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape->isCompound()) {
    // A compound has no single record, so without a child number the answer is null; callers pass
    // -1 to find out whether one record covers the whole object. For a plain shape the number is
    // ignored.
    if (childIndex < 0) return nullptr;
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex >= compound->getNumChildShapes()) return nullptr;
    shape = compound->getChildShape(childIndex);
  }
  return static_cast<ColliderRec*>(shape->getUserPointer());
}

bool Impl::ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
  if (!Ours(o0) || !Ours(o1)) return true;
  const BodyRec* b0 = BodyOf(o0);
  const BodyRec* b1 = BodyOf(o1);
  if (!b0 && !b1) return false;  // two static colliders
  if (b0 == b1) return false;    // parts of one body
  // The empty shape belongs to bodies without solids, which have nothing to touch with; their
  // triggers pair as objects of their own.
  if (o0->getCollisionShape() == &emptyShape || o1->getCollisionShape() == &emptyShape) return false;
  const ColliderRec* c0 = RecOf(o0, -1);
  const ColliderRec* c1 = RecOf(o1, -1);
  if (c0 && c1) return MayPair(c0, c1);
  return true;  // a compound: its children are filtered one by one
}

Pose Impl::ShapeWorldPose(const ColliderRec* r) const {
  // Static colliders and triggers have their own object. A solid is either a child of the compound
  // or the body's whole shape, in which case the body's transform is already the shape's.
  if (r->object) return ToPose(r->object->getWorldTransform());
  const BodyRec* b = r->body;
  if (b && b->compound && r->child >= 0)
    return ToPose(b->bt->getWorldTransform() * b->compound->getChildTransform(r->child));
  if (b) return ToPose(b->bt->getWorldTransform());
  return ShapeFrame(*r->collider);
}

Vec3 Impl::ClosestPoint(const ColliderRec* r, const Vec3& p) const {
  // The nearest point is found in the shape's frame and carried back to world space; a point
  // inside the shape comes back as itself.
  Pose pose = ShapeWorldPose(r);
  return pose.Apply(ClosestPointLocal(r->dims, pose.ApplyInverse(p)));
}

bool Impl::RayMayHit(const btCollisionObject* o, uint32_t mask, bool triggers) const {
  if (!Ours(o)) return false;
  if (!triggers && !o->hasContactResponse()) return false;
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape == &emptyShape) return false;
  // Children may be on different layers, so a compound passes here and its mask test is left to
  // whoever knows the child that was hit.
  if (shape->isCompound()) return true;
  const ColliderRec* r = static_cast<const ColliderRec*>(shape->getUserPointer());
  return r && InMask(mask, r->collider->object().layer());
}

// ---------------------------------------------------------------- forces

void Impl::AddForce(BodyRec* b, const Vec3& f, ForceMode mode) {
  // Kinematic bodies have an inverse mass of 0, so a force would do nothing and the division for
  // Acceleration would fail.
  if (!b->inWorld || b->kinematic) return;
  btRigidBody& bt = *b->bt;
  switch (mode) {
    case ForceMode::Force:
      bt.applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      // Bullet multiplies by the inverse mass again when it integrates, so the mass cancels and
      // the value acts as an acceleration.
      bt.applyCentralForce(ToBt(f) / bt.getInvMass());
      break;
    case ForceMode::Impulse:
      bt.applyCentralImpulse(ToBt(f));
      break;
    case ForceMode::VelocityChange:
      bt.setLinearVelocity(bt.getLinearVelocity() + ToBt(f));
      break;
  }
  // Bullet's force and velocity calls leave a sleeping body asleep, so it is woken here.
  bt.activate(true);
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
      // The double inverse is the world inertia tensor; multiplied by it, the value becomes the
      // torque that produces that angular acceleration.
      bt.applyTorque(invI.inverse() * ToBt(t));
      break;
    case ForceMode::Impulse:
      bt.applyTorqueImpulse(ToBt(t));
      break;
    case ForceMode::VelocityChange:
      bt.setAngularVelocity(bt.getAngularVelocity() + ToBt(t));
      break;
  }
  bt.activate(true);
}

// Pushes the body away from the centre, with a strength set by the distance to its nearest solid
// surface. The push goes through AddForce at the centre of mass, so it adds no spin.
void Impl::Explode(BodyRec* b, float strength, const Vec3& centre, float radius, float up, ForceMode mode) {
  if (!b->inWorld || b->kinematic) return;
  const Vec3 com = ToVec(b->bt->getWorldTransform().getOrigin());
  Vec3 point = com;
  float distance = glm::length(com - centre);
  for (const ColliderRec* r : b->solids) {
    Vec3 q = ClosestPoint(r, centre);
    float d = glm::length(q - centre);
    // The distance to the centre of mass serves only bodies without solids; the first solid
    // replaces it even when farther away.
    if (r == b->solids.front() || d < distance) {
      distance = d;
      point = q;
    }
  }
  if (radius > 0 && distance > radius) return;
  // At half the radius half the strength is left, and at the edge none. A radius of 0 or less
  // means no limit and no falloff.
  const float amount = radius > 0 ? strength * (1.f - distance / radius) : strength;
  // Lowering the origin tilts the push upwards; distance and falloff still use the real centre.
  const Vec3 from = centre - Vec3(0, up, 0);
  Vec3 dir = point - from;
  // With the centre inside a solid and `up` at 0, the nearest point gives no direction, so the
  // centre of mass is tried and then straight up. Normalizing a zero vector would spread invalid
  // numbers into the velocity.
  if (glm::dot(dir, dir) < 1e-12f) dir = com - from;
  if (glm::dot(dir, dir) < 1e-12f) dir = kUp;
  AddForce(b, glm::normalize(dir) * amount, mode);
}

}  // namespace rd::physics_detail

// Building: turning dirty records into Bullet objects (static colliders, bodies with their
// attached colliders, joints).

#include "platform/physics/detail/impl.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace rd::physics_detail {
namespace {

constexpr float kMin = 1e-4f;

// Bullet rounds a box's edges by its margin, kept inside the box; small boxes need a small
// margin or they lose their shape.
float BoxMargin(const Vec3& h) { return std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})); }

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDims& d) {
  switch (d.kind) {
    case ShapeKind::Box: {
      Vec3 h = glm::max(d.halfExtents, Vec3(kMin));
      auto s = std::make_unique<btBoxShape>(ToBt(h));
      s->setMargin(BoxMargin(h));
      return s;
    }
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(std::max(d.radius, kMin));
    case ShapeKind::Capsule: {
      float r = std::max(d.radius, kMin);
      float h = 2 * d.halfHeight;
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

void Impl::Sync() {
  if (dirtyColliders.empty() && dirtyBodies.empty() && dirtyJoints.empty()) return;
  while (!dirtyColliders.empty() || !dirtyBodies.empty() || !dirtyJoints.empty()) {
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
  // A load or a kill's loot: many records came or went in one step (an event, which may
  // allocate). Spare records are topped up now, so that a beam switching on later, while
  // the loot still holds the spares it took, finds one waiting.
  if (arrivals - arrivalsAtTopUp >= kBurstArrivals) TopUpSpareRecords();
  arrivalsAtTopUp = arrivals;
}

void Impl::Resolve(ColliderRec* r) {
  BodyRec* body = nullptr;
  for (SceneObject* o = &r->collider->object(); o && !body; o = o->parent())
    for (const auto& comp : o->components())
      if (auto* rb = comp->As<Rigidbody>(); rb && rb->rec_) {
        body = rb->rec_;
        break;
      }
  if (body) {
    r->body = body;
    body->solids.push_back(r);  // sorted into solids and triggers when the body is built
    Invalidate(body);
  } else {
    BuildStatic(r);
  }
}

bool Impl::FitShape(ColliderRec* r, const ShapeDims& d) {
  const ShapeDims& made = r->made;
  if (!r->shape || d.kind != made.kind) return false;
  switch (d.kind) {
    case ShapeKind::Box: {
      // As MakeShape leaves a new box: its margin, and the dimensions inside it.
      auto* box = static_cast<btBoxShape*>(r->shape.get());
      const Vec3 h = glm::max(d.halfExtents, Vec3(kMin));
      const float margin = BoxMargin(h);
      box->setMargin(margin);
      box->setImplicitShapeDimensions(ToBt(h - Vec3(margin)));
      break;
    }
    case ShapeKind::Sphere:
      static_cast<btSphereShape*>(r->shape.get())->setUnscaledRadius(std::max(d.radius, kMin));
      break;
    case ShapeKind::Capsule: {
      // A capsule's margin is its radius, which only its scaling moves: scaled against the
      // measures it was made with (a sphere-like capsule has no length to scale).
      if (d.axis != made.axis || made.halfHeight <= 0 || d.halfHeight <= 0) return false;
      const float along = d.halfHeight / made.halfHeight;
      const float across = std::max(d.radius, kMin) / std::max(made.radius, kMin);
      btVector3 scaling(across, across, across);
      scaling[d.axis] = along;
      r->shape->setLocalScaling(scaling);
      break;
    }
  }
  r->dims = d;
  return true;
}

void Impl::BuildShape(ColliderRec* r) {
  const Collider& c = *r->collider;
  const Vec3 scale = c.transform().lossyScale();
  ShapeDims d = c.Dims(glm::abs(scale));
  if (!r->shape || !(d == r->dims)) {
    r->shape = MakeShape(d);
    r->shape->setUserPointer(r);
    r->made = d;
  }
  r->dims = d;
  r->scale = scale;
  r->seen = c.transform().version();
  r->layer = c.object().layer();
  r->trigger = c.isTrigger();
}

void Impl::BuildStatic(ColliderRec* r) {
  ++builds;
  BuildShape(r);
  r->world = ShapeFrame(*r->collider);
  r->child = -1;
  if (!r->object) r->object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *r->object;
  o.setCollisionShape(r->shape.get());
  o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                      (r->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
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

void Impl::BuildBody(BodyRec* b) {
  ++builds;
  Rigidbody& rb = *b->rb;
  const Pose pivot = PoseOf(rb.transform());
  const Pose pivotInverse = pivot.Inverse();

  // Sorted into solids and triggers in place: the lists keep their room across rebuilds.
  std::vector<ColliderRec*>& all = b->solids;
  all.insert(all.end(), b->triggers.begin(), b->triggers.end());
  std::sort(all.begin(), all.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  b->triggers.clear();
  const bool none = all.empty();
  size_t solids = 0;
  b->halfMinExtent = std::numeric_limits<float>::max();
  float volume = 0;
  Vec3 weighted(0);
  for (ColliderRec* r : all) {
    BuildShape(r);
    const Collider& c = *r->collider;
    r->onBodyObject = &c.object() == &rb.object();
    Vec3 offset = c.center() * c.transform().lossyScale();
    r->rel = r->onBodyObject ? Pose{offset, Quat(1, 0, 0, 0)} : pivotInverse * ShapeFrame(c);
    b->halfMinExtent = std::min(b->halfMinExtent, HalfMinExtent(r->dims));
    if (r->trigger) {
      b->triggers.push_back(r);
    } else {
      all[solids++] = r;  // never ahead of the loop
      float v = std::max(Volume(r->dims), 1e-9f);
      volume += v;
      weighted += v * r->rel.position;
    }
  }
  all.resize(solids);
  if (none) b->halfMinExtent = 0;
  b->com = b->solids.empty() ? Vec3(0) : weighted / volume;

  btCollisionShape* shape = &emptyShape;
  b->compound.reset();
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
      Pose local{r->rel.position - b->com, r->rel.rotation};
      b->compound->addChildShape(ToBt(local), r->shape.get());
      r->child = static_cast<int>(i);
    }
    shape = b->compound.get();
  }
  for (ColliderRec* r : b->solids) {
    if (InWorld(r->object.get())) dynamics.removeCollisionObject(r->object.get());
    r->object.reset();
    r->built = true;
  }

  bool created = false;
  if (!b->bt) {
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape);
    b->bt = std::make_unique<btRigidBody>(ci);
    created = true;
  } else {
    b->bt->setCollisionShape(shape);
  }
  btRigidBody& bt = *b->bt;
  bt.setUserPointer(b);
  bt.setUserIndex(kTagBody);
  ApplyBodySettings(b);
  const btTransform placed = ToBt(pivot * Pose{b->com, Quat(1, 0, 0, 0)});
  bt.setWorldTransform(placed);
  bt.setInterpolationWorldTransform(placed);
  if (created) {
    bt.setLinearVelocity(ToBt(rb.velocity_));
    bt.setAngularVelocity(ToBt(rb.angularVelocity_));
  }
  bt.setInterpolationLinearVelocity(bt.getLinearVelocity());
  bt.setInterpolationAngularVelocity(bt.getAngularVelocity());
  dynamics.addRigidBody(&bt, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b->inWorld = true;
  b->written = pivot;
  b->hasWritten = true;
  b->seen = rb.transform().version();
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
  b->fallen = false;  // the states below take it back into the simulation
  int flags = bt.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b->kinematic) {
    bt.setMassProps(0, btVector3(0, 0, 0));
    bt.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Asleep, a kinematic body would ignore its moves.
    bt.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    float m = std::max(rb.mass_, 1e-4f);
    btVector3 inertia(m * 0.1f, m * 0.1f, m * 0.1f);
    btCollisionShape* shape = bt.getCollisionShape();
    if (shape != &emptyShape) shape->calculateLocalInertia(m, inertia);
    bt.setMassProps(m, inertia);
    bt.setCollisionFlags(flags);
    bt.forceActivationState(ACTIVE_TAG);
    bt.setDeactivationTime(0);
    b->resting = false;
    b->restTime = 0;
  }
  bt.updateInertiaTensor();
  int bodyFlags = bt.getFlags();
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
  bt.setRollingFriction(b->kinematic ? 0 : rb.rollingFriction_);
  // A capsule rolls about its own axis only: one standing on its round end tips over freely,
  // as it would without rolling friction.
  if (const btCollisionShape* shape = bt.getCollisionShape(); shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    btVector3 along(0, 0, 0);
    along[static_cast<const btCapsuleShape*>(shape)->getUpAxis()] = 1;
    bt.setAnisotropicFriction(along, btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION);
  } else {
    bt.setAnisotropicFriction(btVector3(1, 1, 1), btCollisionObject::CF_ANISOTROPIC_FRICTION_DISABLED);
  }
  if (!b->kinematic && rb.ccd_ == CollisionDetectionMode::Continuous && b->halfMinExtent > 0) {
    bt.setCcdMotionThreshold(b->halfMinExtent);
    bt.setCcdSweptSphereRadius(0.9f * b->halfMinExtent);
  } else {
    bt.setCcdMotionThreshold(0);
  }
}

void Impl::BuildJoint(JointRec* j) {
  Joint& jt = *j->joint;
  Rigidbody* ownRb = jt.object().GetComponent<Rigidbody>();
  BodyRec* own = ownRb ? ownRb->rec_ : nullptr;
  Rigidbody* otherRb = jt.connectedBody.get();
  BodyRec* other = otherRb ? otherRb->rec_ : nullptr;
  if (!own || !own->inWorld || (otherRb && (!other || !other->inWorld)) || own == other) {
    if (std::find(waitingJoints.begin(), waitingJoints.end(), j) == waitingJoints.end()) waitingJoints.push_back(j);
    return;
  }
  if (!jt.framesFixed_) jt.FixFrames();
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
    default:
      // Files cannot give an undeclared type; code that casts one in holds nothing rather
      // than hand the world a null constraint.
      assert(!"Joint::type is not a JointType enumerator");
      return;
  }
  // Between two kinematic bodies the solver has nothing to do.
  j->constraint->setEnabled(!(own->kinematic && (!other || other->kinematic)));
  dynamics.addConstraint(j->constraint.get(), !jt.enableCollision);
  j->own = own;
  j->other = other;
  own->joints.push_back(j);
  if (other) other->joints.push_back(j);
}
}  // namespace rd::physics_detail

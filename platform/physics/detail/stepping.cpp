// Stepping: placing what moved before the simulation, kinematic sweeps, and writing the
// simulated poses back to the transforms after it.

#include "platform/physics/detail/impl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace rd::physics_detail {
namespace {

// A dynamic body's transform further than this from the pose last written is a teleport.
constexpr float kTeleportDistance = 1e-4f;
constexpr float kTeleportTurn = 1e-6f;

// An animated body's shapes are fitted again once its scale has drifted this far from the
// one they were fitted to: an idle pose breathes by a percent or so, a fraction of that per
// step, so they are refitted every few steps and never more than a quarter percent off.
constexpr float kScaleTolerance = 2.5e-3f;

bool CloseScale(const Vec3& scale, const Vec3& fitted) {
  if (scale == fitted) return true;
  const Vec3 d = glm::abs(scale - fitted);
  const Vec3 f = glm::abs(fitted);
  return std::max({d.x, d.y, d.z}) <= kScaleTolerance * std::min({f.x, f.y, f.z});
}

// A working joint holds the body by frames made for its centre of mass, which a refit moves.
bool HeldByJoint(const BodyRec* b) {
  return std::any_of(b->joints.begin(), b->joints.end(),
                     [](const JointRec* j) { return j->constraint && j->constraint->isEnabled(); });
}

// Records, transforms and Bullet bodies lie far apart: while one body is placed, the memory
// of the next ones is fetched (the watch two ahead, then what it points to one ahead).
void PrefetchAhead(const std::vector<TransformWatch*>& queue, size_t i) {
  if (i + 2 < queue.size() && queue[i + 2]) __builtin_prefetch(queue[i + 2]);
  if (i + 1 >= queue.size() || !queue[i + 1]) return;
  const auto* next = static_cast<const BodyRec::Watch*>(queue[i + 1]);
  if (const Transform* t = next->transform()) {
    const char* p = reinterpret_cast<const char*>(t);
    for (size_t line = 64; line < sizeof(Transform); line += 64) __builtin_prefetch(p + line);
  }
  if (const char* bt = reinterpret_cast<const char*>(next->rec->bt.get())) {
    __builtin_prefetch(bt);
    __builtin_prefetch(bt + 64);
  }
}

}  // namespace

Pose ShapeFrame(const Collider& c) {
  const Transform::WorldState s = c.transform().worldState();
  return Pose{Vec3(s.matrix[3]), s.rotation} * Pose{c.center() * s.lossyScale, Quat(1, 0, 0, 0)};
}

Pose PoseOf(const Transform& t) {
  const Transform::WorldState s = t.worldState();
  return {Vec3(s.matrix[3]), s.rotation};
}

Pose Impl::PivotPose(const BodyRec* b) const {
  return ToPose(b->bt->getWorldTransform()) * Pose{-b->com, Quat(1, 0, 0, 0)};
}

void Impl::Teleport(BodyRec* b, const Pose& pivot) {
  btRigidBody& bt = *b->bt;
  btTransform t = ToBt(pivot * Pose{b->com, Quat(1, 0, 0, 0)});
  bt.setWorldTransform(t);
  bt.setInterpolationWorldTransform(t);
  b->interpolationKnown = false;
  Wake(b);
  dynamics.updateSingleAabb(&bt);
  b->written = pivot;
  PlaceAttached(b, pivot);
}

void Impl::PlaceAttached(BodyRec* b, const Pose& pivot, bool updateBounds) {
  for (ColliderRec* r : b->triggers) {
    btTransform t = ToBt(pivot * r->rel);
    r->object->setWorldTransform(t);
    if (updateBounds) dynamics.updateSingleAabb(r->object.get());
  }
}

// Only what moved is placed: the transforms' watches queue the records whose transform (or a
// transform above it) was written since the last look, so still scenery costs nothing. Layers
// are looked at only after some object's layer changed. Flags and shape fields need no look:
// their setters rebuild the record at once.
void Impl::SyncPoses(bool beforeStep) {
  placed = {};
  SyncLayers();
  for (size_t i = 0; i < movedColliders.size(); ++i) {
    TransformWatch* w = movedColliders[i];
    if (!w) continue;
    const Transform& t = w->Take();
    ColliderRec* r = static_cast<ColliderRec::Watch*>(w)->rec;
    if (r->dirty) continue;
    if (r->body && r->onBodyObject) {
      // The body's own watch covers it until the collider is rebuilt.
      r->watch.Unlink();
    } else if (r->body) {
      Touch(r->body);
    } else if (r->object) {
      PlaceStatic(r, t);
    }
  }
  movedColliders.clear();
  for (size_t i = 0; i < movedBodies.size(); ++i) {
    PrefetchAhead(movedBodies, i);
    TransformWatch* w = movedBodies[i];
    if (!w) continue;
    w->Take();
    BodyRec* b = static_cast<BodyRec::Watch*>(w)->rec;
    // Placed now, while its transform is fresh in the cache, unless it waits in the list.
    if (!b->touched && !b->dirty && b->inWorld) SyncBody(b, beforeStep);
  }
  movedBodies.clear();
  if (beforeStep)
    for (BodyRec* b : dynamicOrder)
      if (b->inWorld) b->velocityBefore = ToVec(b->bt->getLinearVelocity());
  // A move asked for is made by a step: its body stays listed until then (past a rebuild too).
  size_t kept = 0;
  for (size_t i = 0; i < touchedBodies.size(); ++i) {
    BodyRec* b = touchedBodies[i];
    if (!b->dirty && b->inWorld) SyncBody(b, beforeStep);
    if (b->hasMovePosition || b->hasMoveRotation)
      touchedBodies[kept++] = b;
    else
      b->touched = false;
  }
  touchedBodies.resize(kept);
  if (!dirtyColliders.empty() || !dirtyBodies.empty() || !dirtyJoints.empty()) Sync();
}

void Impl::Touch(BodyRec* b) {
  if (b->touched) return;
  b->touched = true;
  touchedBodies.push_back(b);
}

void Impl::SyncLayers() {
  const uint64_t epoch = SceneObject::layerEpoch();
  if (epoch == layerEpoch) return;
  layerEpoch = epoch;
  for (auto& up : colliders) {
    ColliderRec* r = up.get();
    if (r->dirty || r->sceneObject->layer() == r->layer) continue;
    if (r->body)
      Invalidate(r->body);
    else
      Invalidate(r);
  }
}

void Impl::PlaceStatic(ColliderRec* r, const Transform& t) {
  const Transform::WorldState state = t.worldState();
  if (state.version == r->seen) return;
  r->seen = state.version;
  bool resized = false;
  if (!Rescaled(r, state.lossyScale)) {
    if (!FitShape(r, r->collider->Dims(glm::abs(state.lossyScale)))) {
      Invalidate(r);
      return;
    }
    r->scale = state.lossyScale;
    resized = true;
  }
  ++placed.statics;
  const Pose w = ShapeFrame(*r->collider);
  if (!resized && w.position == r->world.position && w.rotation == r->world.rotation) return;
  r->world = w;
  r->object->setWorldTransform(ToBt(w));
  r->object->setInterpolationWorldTransform(r->object->getWorldTransform());
  dynamics.updateSingleAabb(r->object.get());
}

void Impl::SyncBody(BodyRec* b, bool beforeStep) {
  const Transform::WorldState state = b->transform->worldState();
  const uint64_t version = state.version;
  const bool changed = version != b->seen;
  const bool hasMove = b->hasMovePosition || b->hasMoveRotation;
  if (b->simple && b->kinematic && !hasMove &&
      (CloseScale(state.lossyScale, b->builtScale) || (changed && RefitSimple(b, state.lossyScale)))) {
    // An animated body: the common case, kept short (a breathing one too).
    if (!changed) return;
    b->moved = false;
    const Pose pivot{Vec3(state.matrix[3]), state.rotation};
    const btVector3 origin = ToBt(pivot.Apply(b->com));
    b->bt->setWorldTransform(btTransform(ToBt(pivot.rotation), origin));
    NotePlacement(b, pivot.rotation, origin);
    if (!beforeStep) dynamics.updateSingleAabb(b->bt.get());
    ++placed.bodies;
    b->seen = version;
    return;
  }
  // A collider's scale only when its transform changed (the body's own colliders share the
  // body's transform). A shape that keeps its kind is fitted in place (an idle pose breathes
  // the torso's scale every step); the body is rebuilt only when one cannot be.
  bool resized = false;
  for (size_t k = 0; k < b->solids.size() + b->triggers.size(); ++k) {
    ColliderRec* r = k < b->solids.size() ? b->solids[k] : b->triggers[k - b->solids.size()];
    Vec3 scale;
    if (r->onBodyObject) {
      if (!changed) continue;
      scale = state.lossyScale;
    } else if (const Transform::WorldState own = r->transform->worldState(); own.version != r->seen) {
      scale = own.lossyScale;
    } else {
      continue;
    }
    if (Rescaled(r, scale)) continue;
    if (HeldByJoint(b) || !FitShape(r, r->collider->Dims(glm::abs(scale)))) {
      Invalidate(b);
      return;
    }
    r->scale = scale;
    resized = true;
  }
  const Pose fromTransform{Vec3(state.matrix[3]), state.rotation};
  // Where the body's pivot is now, read before a refit moves the centre of mass under it.
  const Pose pivotBefore = resized ? PivotPose(b) : Pose{};
  if (resized) Refit(b, fromTransform, state.lossyScale);
  bool moved = false;  // the pivot was placed anew
  Pose pivot;
  if (b->kinematic) {
    if (beforeStep || !hasMove) {
      b->moved = hasMove;
      anyKinematicMove = anyKinematicMove || hasMove;
      if (changed || hasMove || resized) {
        pivot = fromTransform;
        if (b->hasMovePosition) pivot.position = b->movePosition;
        if (b->hasMoveRotation) pivot.rotation = b->moveRotation;
        if (beforeStep) b->hasMovePosition = b->hasMoveRotation = false;
        if (beforeStep && hasMove) {
          const Pose current = PivotPose(b);
          if (glm::length(pivot.position - current.position) > b->halfMinExtent) Sweep(b, current, pivot);
        }
        b->target = pivot;
        // The interpolation pose stays where the body was: the step derives the body's
        // velocity from the move.
        const btVector3 origin = ToBt(pivot.Apply(b->com));
        b->bt->setWorldTransform(btTransform(ToBt(pivot.rotation), origin));
        NotePlacement(b, pivot.rotation, origin);
        // The step updates the bounds of what is awake; queries before it need them now.
        if (!beforeStep) dynamics.updateSingleAabb(b->bt.get());
        moved = true;
      }
    }
  } else if (beforeStep && hasMove) {
    pivot = resized ? pivotBefore : PivotPose(b);
    if (b->hasMovePosition) pivot.position = b->movePosition;
    if (b->hasMoveRotation) pivot.rotation = b->moveRotation;
    b->hasMovePosition = b->hasMoveRotation = false;
    Teleport(b, pivot);
  } else if (changed && !NearlyEqual(fromTransform, b->written, kTeleportDistance, kTeleportTurn)) {
    // Written from outside since the last step, or moved with a parent: a teleport unless
    // it is where physics last put it.
    Teleport(b, fromTransform);
  } else if (resized) {
    // Refitted where it is: the body around its new centre of mass.
    Teleport(b, pivotBefore);
  }
  if (changed || moved) ++placed.bodies;
  b->seen = version;

  // Colliders on child objects follow those objects.
  bool childMoved = false;
  bool triggersMoved = moved || resized;
  Pose inverse;
  bool haveInverse = false;
  auto follow = [&](ColliderRec* r) {
    if (r->onBodyObject) return false;
    const uint64_t v = r->transform->version();
    if (v == r->seen) return false;
    r->seen = v;
    if (!haveInverse) {
      inverse = fromTransform.Inverse();
      haveInverse = true;
    }
    Pose rel = inverse * ShapeFrame(*r->collider);
    if (NearlyEqual(rel, r->rel, 1e-6f, 1e-8f)) return false;
    r->rel = rel;
    return true;
  };
  for (ColliderRec* r : b->solids) {
    if (!follow(r)) continue;
    b->compound->updateChildTransform(r->child, ToBt(Pose{r->rel.position - b->com, r->rel.rotation}), false);
    childMoved = true;
  }
  if (childMoved) {
    b->compound->recalculateLocalAabb();
    dynamics.updateSingleAabb(b->bt.get());
  }
  for (ColliderRec* r : b->triggers) triggersMoved = follow(r) || triggersMoved;
  if (triggersMoved && !b->triggers.empty()) PlaceAttached(b, moved ? pivot : PivotPose(b), !beforeStep);
}

bool Impl::RefitSimple(BodyRec* b, const Vec3& lossyScale) {
  // Every collider on the body's object at the body's scale: each fitted to the new one,
  // with its centre where that scale puts it.
  if (HeldByJoint(b)) return false;
  for (ColliderRec* r : b->solids) {
    const ShapeDims d = r->collider->Dims(glm::abs(lossyScale));
    if (!(d == r->dims) && !FitShape(r, d)) return false;
  }
  float volume = 0;
  Vec3 weighted(0);
  b->halfMinExtent = std::numeric_limits<float>::max();
  for (ColliderRec* r : b->solids) {
    r->scale = lossyScale;
    r->rel.position = r->collider->center() * lossyScale;
    b->halfMinExtent = std::min(b->halfMinExtent, HalfMinExtent(r->dims));
    const float v = std::max(Volume(r->dims), 1e-9f);
    volume += v;
    weighted += v * r->rel.position;
  }
  b->com = weighted / volume;
  if (b->compound) {
    for (ColliderRec* r : b->solids)
      b->compound->updateChildTransform(r->child, ToBt(Pose{r->rel.position - b->com, r->rel.rotation}), false);
    b->compound->recalculateLocalAabb();
  }
  b->builtScale = lossyScale;
  return true;
}

void Impl::Refit(BodyRec* b, const Pose& pivot, const Vec3& lossyScale) {
  // As BuildBody places them, with the new measures.
  const Pose inverse = pivot.Inverse();
  float volume = 0;
  Vec3 weighted(0);
  b->halfMinExtent = std::numeric_limits<float>::max();
  for (size_t k = 0; k < b->solids.size() + b->triggers.size(); ++k) {
    ColliderRec* r = k < b->solids.size() ? b->solids[k] : b->triggers[k - b->solids.size()];
    const Collider& c = *r->collider;
    if (r->onBodyObject) {
      r->rel = Pose{c.center() * lossyScale, Quat(1, 0, 0, 0)};
    } else {
      r->rel = inverse * ShapeFrame(c);
      r->seen = r->transform->version();
    }
    b->halfMinExtent = std::min(b->halfMinExtent, HalfMinExtent(r->dims));
    if (r->trigger) continue;
    const float v = std::max(Volume(r->dims), 1e-9f);
    volume += v;
    weighted += v * r->rel.position;
  }
  if (b->solids.empty() && b->triggers.empty()) b->halfMinExtent = 0;
  b->com = b->solids.empty() ? Vec3(0) : weighted / volume;
  if (b->compound) {
    for (ColliderRec* r : b->solids)
      b->compound->updateChildTransform(r->child, ToBt(Pose{r->rel.position - b->com, r->rel.rotation}), false);
    b->compound->recalculateLocalAabb();
  }
  if (!b->kinematic) {
    const float m = std::max(b->rb->mass(), 1e-4f);
    btVector3 inertia(m * 0.1f, m * 0.1f, m * 0.1f);
    btRigidBody& bt = *b->bt;
    if (bt.getCollisionShape() != &emptyShape) bt.getCollisionShape()->calculateLocalInertia(m, inertia);
    bt.setMassProps(m, inertia);
    bt.updateInertiaTensor();
    if (bt.getCcdMotionThreshold() > 0 && b->halfMinExtent > 0) {
      bt.setCcdMotionThreshold(b->halfMinExtent);
      bt.setCcdSweptSphereRadius(0.9f * b->halfMinExtent);
    }
  }
  if (b->simple) b->builtScale = b->solids[0]->scale;
}

bool Impl::Rescaled(const ColliderRec* r, const Vec3& scale) const {
  return scale == r->scale || r->collider->Dims(glm::abs(scale)) == r->dims;
}

namespace {

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  Impl* impl;
  BodyRec* body;
  ColliderRec* self;
  SweepCallback(Impl* i, BodyRec* b, ColliderRec* s) : impl(i), body(b), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (impl->BodyOf(o) == body) return false;
    if (o->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
    if (const ColliderRec* r = impl->RecOf(o, -1)) return impl->MayPair(self, r);
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& res, bool normalInWorldSpace) override {
    int child = res.m_localShapeInfo ? res.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* hit = impl->RecOf(res.m_hitCollisionObject, child);
    if (!hit || hit == self || !impl->MayPair(self, hit)) return m_closestHitFraction;
    Vec3 n = ToVec(normalInWorldSpace ? res.m_hitNormalLocal
                                      : res.m_hitCollisionObject->getWorldTransform().getBasis() * res.m_hitNormalLocal);
    Sample s;
    s.key = PairKey(self->serial, hit->serial);
    bool selfFirst = self->serial < hit->serial;
    s.a = selfFirst ? self : hit;
    s.b = selfFirst ? hit : self;
    s.separation = 0;
    s.swept = true;
    s.point = ToVec(res.m_hitPointLocal);
    // Bullet's normal points from the hit collider towards the swept one.
    s.normal = selfFirst ? n : -n;
    impl->sweepSamples.push_back(s);
    return m_closestHitFraction;  // keep collecting every hit on the way
  }
};

}  // namespace

void Impl::Sweep(BodyRec* b, const Pose& from, const Pose& to) {
  for (size_t k = 0; k < b->solids.size() + b->triggers.size(); ++k) {
    ColliderRec* r = k < b->solids.size() ? b->solids[k] : b->triggers[k - b->solids.size()];
    if (!r->shape->isConvex()) continue;
    SweepCallback cb(this, b, r);
    dynamics.convexSweepTest(static_cast<const btConvexShape*>(r->shape.get()), ToBt(from * r->rel), ToBt(to * r->rel),
                             cb);
  }
}

void Impl::RefreshOrders() {
  if (!writeOrderDirty) return;
  writeOrder.clear();
  for (auto& b : bodies) writeOrder.push_back(b.get());
  std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyRec* x, const BodyRec* y) {
    return x->depth != y->depth ? x->depth < y->depth : x->serial < y->serial;
  });
  // Room for every body on either side: bodies turning dynamic (a kill) grow neither list.
  dynamicOrder.clear();
  kinematicOrder.clear();
  dynamicOrder.reserve(writeOrder.size());
  kinematicOrder.reserve(writeOrder.size());
  for (BodyRec* b : writeOrder) {
    (b->kinematic ? kinematicOrder : dynamicOrder).push_back(b);
    b->simple = !b->dirty && b->triggers.empty() && !b->solids.empty() &&
                std::all_of(b->solids.begin(), b->solids.end(), [&](const ColliderRec* r) {
                  return r->onBodyObject && r->scale == b->solids[0]->scale;
                });
    if (b->simple) b->builtScale = b->solids[0]->scale;
  }
  writeOrderDirty = false;
}

// Parents before children: writing a parent carries its children along, so each child is
// written after.
void Impl::WriteBack() {
  RefreshOrders();
  const std::vector<BodyRec*>& order = anyKinematicMove ? writeOrder : dynamicOrder;
  anyKinematicMove = false;
  for (BodyRec* b : order) {
    if (!b->inWorld) continue;
    Transform& t = b->rb->transform();
    if (b->kinematic) {
      if (!b->moved) continue;
      t.SetPosition(b->target.position);
      t.SetRotation(b->target.rotation);
      b->seen = t.version();
      b->moved = false;
    } else if (b->bt->isActive()) {
      Pose p = PivotPose(b);
      t.SetPosition(p.position);
      t.SetRotation(p.rotation);
      b->seen = t.version();
      b->written = p;
      PlaceAttached(b, p);
    }
  }
}

void Impl::Simulate(float dt) {
  const Recording recording(recorder);
  sweepSamples.clear();
  Sync();
  RefreshOrders();
  SyncPoses(true);
  if (dt > 0) dynamics.stepSimulation(dt, 0);
  ++stepSerial;
  WriteBack();
  LeaveFallen();
  Gather();
  if (recorder) recorder->Stepped(dt);
}

void Impl::NotePlacement(BodyRec* b, const Quat& rotation, const btVector3& origin) {
  b->placedStep = stepSerial;
  b->placedRotation = rotation;
  b->placedOrigin = origin;
}

// As Bullet derives them (the move from the interpolation pose, which the step then moves
// up), with the new rotation taken as placed rather than read back from the basis.
void Impl::SaveKinematicState(float dt) {
  if (dt == 0) return;
  RefreshOrders();
  for (size_t i = 0; i < kinematicOrder.size(); ++i) {
    // Bullet's bodies lie far apart: the next ones are fetched while this one is done.
    if (i + 2 < kinematicOrder.size()) __builtin_prefetch(kinematicOrder[i + 2]);
    if (i + 1 < kinematicOrder.size() && kinematicOrder[i + 1]->bt) {
      const char* next = reinterpret_cast<const char*>(kinematicOrder[i + 1]->bt.get());
      for (size_t line = 0; line < 256; line += 64) __builtin_prefetch(next + line);
    }
    BodyRec* b = kinematicOrder[i];
    if (!b->inWorld) continue;
    btRigidBody& bt = *b->bt;
    if (!bt.isKinematicObject() || bt.getActivationState() == ISLAND_SLEEPING) continue;
    const btTransform& from = bt.getInterpolationWorldTransform();
    const btTransform& to = bt.getWorldTransform();
    if (b->placedStep != stepSerial || b->placedOrigin != to.getOrigin()) {
      // Not placed by this step's sync: still, unless something else put it elsewhere.
      if (to == from) {
        if (!bt.getLinearVelocity().isZero() || !bt.getAngularVelocity().isZero()) {
          bt.setLinearVelocity(btVector3(0, 0, 0));
          bt.setAngularVelocity(btVector3(0, 0, 0));
          bt.setInterpolationLinearVelocity(btVector3(0, 0, 0));
          bt.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        }
      } else {
        bt.saveKinematicState(dt);
        b->interpolationKnown = false;
      }
      continue;
    }
    const btVector3 linear = (to.getOrigin() - from.getOrigin()) / dt;
    Quat before = b->interpolationRotation;
    if (!b->interpolationKnown) {
      btQuaternion q;
      from.getBasis().getRotation(q);
      before = ToQuat(q);
    }
    Quat turn = b->placedRotation * glm::conjugate(before);
    if (turn.w < 0) turn = -turn;
    const Vec3 axis(turn.x, turn.y, turn.z);
    const float s = glm::length(axis);
    const Vec3 omega = s > 1e-9f ? axis * (2 * std::atan2(s, turn.w) / (s * dt)) : axis * (2 / dt);
    bt.setLinearVelocity(linear);
    bt.setAngularVelocity(ToBt(omega));
    bt.setInterpolationLinearVelocity(linear);
    bt.setInterpolationAngularVelocity(ToBt(omega));
    bt.setInterpolationWorldTransform(to);
    b->interpolationRotation = b->placedRotation;
    b->interpolationKnown = true;
  }
}
}  // namespace rd::physics_detail

// Records: one per collider, body and joint taking part; adding, removing and marking them
// for a rebuild. The world's lifetime is here too.

#include "platform/physics/detail/impl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace rd::physics_detail {
namespace {

constexpr float kGravity = -9.81f;

// Searched from the back, order kept: what leaves is most often what was listed last (a
// body marked dirty by its collider's leaving, then leaving itself), so tearing a level down
// stays linear.
template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  auto it = std::find(v.rbegin(), v.rend(), x);
  if (it != v.rend()) v.erase(std::next(it).base());
}

// A trap switching its beam on and off, a prop's pieces appearing: colliders come and go
// all through a level. Their records' memory is kept for the next ones (a level's worth at
// most), so that allocates nothing.
constexpr size_t kSpareRecords = 1024;
constexpr size_t kToppedUpSpares = 64;

// A new record owned by `all`, knowing its place there, marked dirty for the next Sync.
template <class Rec>
Rec* NewRecord(Impl* impl, std::vector<std::unique_ptr<Rec>>& all, std::vector<Rec*>& dirty, std::vector<void*>& spare) {
  std::unique_ptr<Rec> r;
  if (spare.empty()) {
    r = std::make_unique<Rec>();
  } else {
    r.reset(::new (spare.back()) Rec());
    spare.pop_back();
  }
  Rec* raw = r.get();
  raw->impl = impl;
  raw->index = all.size();
  all.push_back(std::move(r));
  raw->dirty = true;
  dirty.push_back(raw);
  return raw;
}

// Frees the record by moving the last one into its place; its memory is kept when there is
// room for it.
template <class Rec>
void DropRecord(std::vector<std::unique_ptr<Rec>>& all, Rec* r, std::vector<void*>& spare) {
  const size_t i = r->index;
  std::swap(all[i], all.back());
  all[i]->index = i;
  if (spare.size() < kSpareRecords) {
    Rec* gone = all.back().release();
    gone->~Rec();
    spare.push_back(gone);
  }
  all.pop_back();
}

}  // namespace

Impl::Impl(World& w, PhysicsWorld& a)
    : world(w), api(a), dispatcher(&config), dynamics(*this, &dispatcher, &broadphase, &solver, &config) {
  // Called in every build: the call is what links the allocator in.
  const bool memory = BulletMemoryInstalled();
  assert(memory && "Bullet's allocator is installed before main");
  (void)memory;
  filter.impl = this;
  dispatcher.impl = this;
  dispatcher.manifolds.reserve(4);
  dispatcher.setNearCallback(&Dispatcher::NearCallback);
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  dynamics.setGravity(btVector3(0, kGravity, 0));
  // Static colliders are asleep and only moved by us; their boxes are updated when moved.
  dynamics.setForceUpdateAllAabbs(false);
  layerMatrix.fill(0xFFFFFFFFu);
  nodeStack.reserve(256);  // overlap queries and rays then never allocate
  rayStack.reserve(256);
  // The contacts of a level's worth of ragdolls landing, so a first fall grows nothing.
  samples.reserve(4096);
  touching.reserve(2048);
  nextTouching.reserve(2048);
  events.reserve(512);
  fallenRig.reserve(64);
  for (std::vector<void*>* spare : {&spareColliders, &spareBodies, &spareJoints}) spare->reserve(kSpareRecords);
  for (std::vector<ColliderRec*>* v : {&dirtyColliders, &scratchColliders}) v->reserve(kSpareRecords);
  for (std::vector<BodyRec*>* v : {&dirtyBodies, &scratchBodies}) v->reserve(kSpareRecords);
  // Per-child filtering inside bodies made of several colliders. The callbacks look only at
  // the shapes' records, so they serve every physics world at once.
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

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
  joints.clear();
  bodies.clear();
  colliders.clear();
  for (std::vector<void*>* spare : {&spareColliders, &spareBodies, &spareJoints})
    for (void* p : *spare) ::operator delete(p);
}

void Impl::TopUpSpareRecords() {
  while (spareColliders.size() < kToppedUpSpares) spareColliders.push_back(::operator new(sizeof(ColliderRec)));
  while (spareBodies.size() < kToppedUpSpares) spareBodies.push_back(::operator new(sizeof(BodyRec)));
}

ColliderRec* Impl::Add(Collider& c) {
  ++arrivals;
  ColliderRec* raw = NewRecord(this, colliders, dirtyColliders, spareColliders);
  raw->collider = &c;
  raw->transform = &c.transform();
  raw->sceneObject = &c.object();
  raw->serial = nextSerial++;
  raw->watch.rec = raw;
  raw->watch.Link(*raw->transform, movedColliders);
  return raw;
}

void Impl::Remove(ColliderRec* r) {
  ++arrivals;
  Purge(r);
  if (r->dirty) EraseValue(dirtyColliders, r);
  if (BodyRec* b = r->body) {
    EraseValue(b->solids, r);
    EraseValue(b->triggers, r);
    r->body = nullptr;
    Invalidate(b);
  }
  if (InWorld(r->object.get())) dynamics.removeCollisionObject(r->object.get());
  DropRecord(colliders, r, spareColliders);
}

BodyRec* Impl::Add(Rigidbody& rb) {
  ++arrivals;
  BodyRec* raw = NewRecord(this, bodies, dirtyBodies, spareBodies);
  raw->rb = &rb;
  raw->transform = &rb.transform();
  raw->serial = nextSerial++;
  raw->watch.rec = raw;
  raw->watch.Link(*raw->transform, movedBodies);
  writeOrderDirty = true;
  InvalidateSubtree(rb);
  return raw;
}

void Impl::Remove(BodyRec* b) {
  ++arrivals;
  TakeOut(b);
  if (b->dirty) EraseValue(dirtyBodies, b);
  // Walked in place (a copy of the two lists allocated on every kill); a collider let go
  // no longer names the body, so invalidating it leaves the lists alone.
  for (std::vector<ColliderRec*>* list : {&b->solids, &b->triggers}) {
    for (ColliderRec* r : *list) {
      r->body = nullptr;
      Invalidate(r);
    }
    list->clear();
  }
  if (b->touched) EraseValue(touchedBodies, b);
  DropRecord(bodies, b, spareBodies);
  writeOrderDirty = true;
}

JointRec* Impl::Add(Joint& jt) {
  ++arrivals;
  JointRec* raw = NewRecord(this, joints, dirtyJoints, spareJoints);
  raw->joint = &jt;
  return raw;
}

void Impl::Remove(JointRec* j) {
  ++arrivals;
  TakeOut(j);
  if (j->dirty) EraseValue(dirtyJoints, j);
  EraseValue(waitingJoints, j);
  DropRecord(joints, j, spareJoints);
}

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
  if (!r->watch.transform()) r->watch.Link(*r->transform, movedColliders);
}

void Impl::Invalidate(BodyRec* b) {
  if (b->dirty) return;
  TakeOut(b);
  b->dirty = true;
  b->simple = false;
  b->interpolationKnown = false;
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
  std::vector<JointRec*> js = b->joints;
  for (JointRec* j : js) Invalidate(j);
  if (b->inWorld) {
    dynamics.removeRigidBody(b->bt.get());
    b->inWorld = false;
  }
  for (ColliderRec* r : b->triggers)
    if (InWorld(r->object.get())) dynamics.removeCollisionObject(r->object.get());
}

void Impl::TakeOut(JointRec* j) {
  if (j->constraint) {
    dynamics.removeConstraint(j->constraint.get());
    j->constraint.reset();
  }
  if (j->own) EraseValue(j->own->joints, j);
  if (j->other) EraseValue(j->other->joints, j);
  j->own = j->other = nullptr;
}
}  // namespace rd::physics_detail

#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/detail/impl.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"

namespace rd {

namespace physics_detail {

namespace {
constexpr float kMaxRayLength = 1e5f;
}  // namespace

template <class Fn>
void Impl::ForEachOverlap(const Vec3& centre, float radius, uint32_t mask, bool triggers, Fn&& fn) {
  struct Leaves : btDbvt::ICollide {
    Impl* impl;
    const Vec3& centre;
    float radius2;
    uint32_t mask;
    bool triggers;
    Fn& fn;
    Leaves(Impl* i, const Vec3& c, float r2, uint32_t m, bool t, Fn& f)
        : impl(i), centre(c), radius2(r2), mask(m), triggers(t), fn(f) {}
    void Test(const ColliderRec* r, const btTransform& frame) {
      if (!r || !InMask(mask, r->collider->object().layer())) return;
      Pose pose = ToPose(frame);
      Vec3 q = pose.Apply(ClosestPointLocal(r->dims, pose.ApplyInverse(centre)));
      Vec3 d = q - centre;
      if (glm::dot(d, d) <= radius2) fn(const_cast<ColliderRec*>(r));
    }
    void Process(const btDbvtNode* leaf) override {
      auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!Ours(o) || (!triggers && !o->hasContactResponse())) return;
      const btCollisionShape* shape = o->getCollisionShape();
      if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
          Test(static_cast<const ColliderRec*>(compound->getChildShape(i)->getUserPointer()),
               o->getWorldTransform() * compound->getChildTransform(i));
      } else {
        Test(static_cast<const ColliderRec*>(shape->getUserPointer()), o->getWorldTransform());
      }
    }
  };
  Leaves leaves(this, centre, radius * radius, mask, triggers, fn);
  const btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(centre - Vec3(radius)), ToBt(centre + Vec3(radius)));
  for (btDbvt& set : broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, volume, nodeStack, leaves);
}

}  // namespace physics_detail

// ---------------------------------------------------------------- PhysicsWorld

using physics_detail::Impl;
using physics_detail::ToBt;
using physics_detail::ToVec;

Transform* RaycastHit::transform() const {
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

namespace {
Rigidbody& AsBody(Object& o) {
  auto* rb = dynamic_cast<Rigidbody*>(&o);
  assert(rb && "a body tween's target must be a Rigidbody");
  return *rb;
}
}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(world, *this)) {
  // Body tweens read the body's position once and then move it through MovePosition, so a
  // tweened kinematic body travels (and sweeps) like any moved body.
  Tweens(world).SetBodyHooks(BodyTweenHooks{
      [](Object& o) { return AsBody(o).position(); },
      [](Object& o, const Vec3& p) { AsBody(o).MovePosition(p); },
  });
  simulate_hook_ = world.AddHook(Phase::PhysicsSimulate, [this] { impl_->Simulate(world_.clock().physicsStep); });
  callbacks_hook_ = world.AddHook(Phase::PhysicsCallbacks, [this] { impl_->Deliver(); });
}

PhysicsWorld::~PhysicsWorld() {
  world_.RemoveHook(simulate_hook_);
  world_.RemoveHook(callbacks_hook_);
}

Vec3 PhysicsWorld::gravity() const { return ToVec(impl_->dynamics.getGravity()); }

void PhysicsWorld::set_gravity(const Vec3& g) {
  impl_->dynamics.setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b->bt && b->rb->useGravity()) b->bt->setGravity(ToBt(g));
}

namespace {

struct RayFilter : btCollisionWorld::RayResultCallback {
  Impl* impl;
  uint32_t mask;
  bool triggers;
  RayFilter(Impl* i, uint32_t m, bool t) : impl(i), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return impl->RayMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  physics_detail::ColliderRec* Accept(const btCollisionWorld::LocalRayResult& r) const {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    physics_detail::ColliderRec* rec = impl->RecOf(r.m_collisionObject, child);
    if (!rec || !InMask(mask, rec->collider->object().layer())) return nullptr;
    return rec;
  }
  static Vec3 Normal(const btCollisionWorld::LocalRayResult& r, bool inWorld) {
    btVector3 n = inWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return SafeNormalize(ToVec(n));
  }
};

struct NearestRay : RayFilter {
  physics_detail::ColliderRec* rec = nullptr;
  Vec3 normal{0};
  using RayFilter::RayFilter;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
    physics_detail::ColliderRec* hit = Accept(r);
    if (!hit) return m_closestHitFraction;
    rec = hit;
    normal = Normal(r, inWorld);
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
};

// Keeps the nearest `capacity` hits in the caller's buffer, sorted, shrinking the ray to
// the farthest kept hit once full.
struct AllRays : RayFilter {
  RaycastHit* buffer;
  float* fractions;
  int capacity;
  int count = 0;
  Vec3 from, to;
  float length;
  AllRays(Impl* i, uint32_t m, bool t, RaycastHit* b, float* f, int c, Vec3 f0, Vec3 t0, float len)
      : RayFilter(i, m, t), buffer(b), fractions(f), capacity(c), from(f0), to(t0), length(len) {}
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
    physics_detail::ColliderRec* hit = Accept(r);
    if (!hit) return m_closestHitFraction;
    const float f = r.m_hitFraction;
    int at = count;
    while (at > 0 && fractions[at - 1] > f) --at;
    if (at >= capacity) return m_closestHitFraction;
    const int last = std::min(count, capacity - 1);
    for (int k = last; k > at; --k) {
      buffer[k] = std::move(buffer[k - 1]);
      fractions[k] = fractions[k - 1];
    }
    RaycastHit& h = buffer[at];
    h.point = from + (to - from) * f;
    h.normal = Normal(r, inWorld);
    h.distance = f * length;
    h.collider = Ref<Collider>(hit->collider);
    h.rigidbody = Ref<Rigidbody>(hit->body ? hit->body->rb : nullptr);
    fractions[at] = f;
    count = std::min(count + 1, capacity);
    m_collisionObject = r.m_collisionObject;
    if (count == capacity) m_closestHitFraction = fractions[capacity - 1];
    return m_closestHitFraction;
  }
};

bool RaySegment(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& to, float& length) {
  float len = glm::length(direction);
  if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
  length = std::min(maxDistance, physics_detail::kMaxRayLength);
  to = origin + direction / len * length;
  return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           RaycastHit& out, QueryTriggers triggers) {
  impl_->Sync();
  Vec3 to;
  float length;
  if (!RaySegment(origin, direction, maxDistance, to, length)) return false;
  NearestRay cb(impl_.get(), mask, triggers == QueryTriggers::Collide);
  impl_->dynamics.rayTest(ToBt(origin), ToBt(to), cb);
  if (!cb.rec) return false;
  const float f = cb.m_closestHitFraction;
  out.point = origin + (to - origin) * f;
  out.normal = cb.normal;
  out.distance = f * length;
  out.collider = Ref<Collider>(cb.rec->collider);
  out.rigidbody = Ref<Rigidbody>(cb.rec->body ? cb.rec->body->rb : nullptr);
  return true;
}

int PhysicsWorld::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* buffer,
                                  int capacity, LayerMask mask, QueryTriggers triggers) {
  impl_->Sync();
  Vec3 to;
  float length;
  if (capacity <= 0 || !buffer || !RaySegment(origin, direction, maxDistance, to, length)) return 0;
  // Hit fractions of the kept hits, beside the caller's buffer: a fixed block for the usual
  // small buffers, the heap only for large ones.
  constexpr int kInline = 64;
  float inlineFractions[kInline];
  std::unique_ptr<float[]> heap;
  float* fractions = inlineFractions;
  if (capacity > kInline) {
    heap = std::make_unique<float[]>(static_cast<size_t>(capacity));
    fractions = heap.get();
  }
  AllRays cb(impl_.get(), mask, triggers == QueryTriggers::Collide, buffer, fractions, capacity, origin, to, length);
  impl_->dynamics.rayTest(ToBt(origin), ToBt(to), cb);
  return cb.count;
}

void PhysicsWorld::OverlapSphere(const Vec3& centre, float radius, LayerMask mask, std::vector<Collider*>& out,
                                 QueryTriggers triggers) {
  out.clear();
  impl_->Sync();
  if (!(radius >= 0)) return;
  impl_->ForEachOverlap(centre, radius, mask, triggers == QueryTriggers::Collide,
                        [&](physics_detail::ColliderRec* r) { out.push_back(r->collider); });
  std::sort(out.begin(), out.end(), [](Collider* x, Collider* y) { return x->rec_->serial < y->rec_->serial; });
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vec3& centre, float radius, Collider** buffer, int capacity,
                                        LayerMask mask, QueryTriggers triggers) {
  impl_->Sync();
  if (capacity <= 0 || !buffer || !(radius >= 0)) return 0;
  int count = 0;
  impl_->ForEachOverlap(centre, radius, mask, triggers == QueryTriggers::Collide, [&](physics_detail::ColliderRec* r) {
    if (count < capacity) buffer[count++] = r->collider;
  });
  std::sort(buffer, buffer + count, [](Collider* x, Collider* y) { return x->rec_->serial < y->rec_->serial; });
  return count;
}

Vec3 PhysicsWorld::ClosestPoint(const Collider& collider, const Vec3& point) const { return collider.ClosestPoint(point); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "layers are 0..31");
  auto& m = impl_->layerMatrix;
  const uint32_t before = m[static_cast<size_t>(a)];
  if (ignore) {
    m[static_cast<size_t>(a)] &= ~(1u << b);
    m[static_cast<size_t>(b)] &= ~(1u << a);
  } else {
    m[static_cast<size_t>(a)] |= 1u << b;
    m[static_cast<size_t>(b)] |= 1u << a;
  }
  if (before == m[static_cast<size_t>(a)]) return;
  // Pairs that already met were filtered with the old matrix: rebuild what is on either layer.
  for (auto& r : impl_->colliders)
    if (r->layer == a || r->layer == b) impl_->Invalidate(r.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  return (impl_->layerMatrix[static_cast<size_t>(a & 31)] & (1u << (b & 31))) == 0;
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  if (a.Ignores(&b) == ignore) return;
  auto& p = const_cast<Collider&>(a);
  auto& q = const_cast<Collider&>(b);
  if (ignore) {
    p.ignored_.push_back(&q);
    if (&p != &q) q.ignored_.push_back(&p);
  } else {
    std::erase(p.ignored_, &q);
    std::erase(q.ignored_, &p);
  }
  // Pairs that already met were filtered without this: rebuild both.
  for (const Collider* c : {&a, &b})
    if (c->rec_) impl_->Invalidate(c->rec_);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const { return a.Ignores(&b); }

void PhysicsWorld::SyncTransforms() {
  impl_->Sync();
  impl_->SyncPoses(false);
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

void PhysicsWorld::Register(Collider& c) {
  assert(!c.rec_ && "collider registered twice");
  c.rec_ = impl_->Add(c);
  c.physics_ = this;
}

void PhysicsWorld::Unregister(Collider& c) {
  if (!c.rec_) return;
  impl_->Remove(c.rec_);
  c.rec_ = nullptr;
  c.physics_ = nullptr;
}

void PhysicsWorld::Reshape(Collider& c) {
  if (c.rec_) impl_->Invalidate(c.rec_);
}

void PhysicsWorld::Register(Rigidbody& b) {
  assert(!b.rec_ && "body registered twice");
  b.rec_ = impl_->Add(b);
  b.physics_ = this;
}

void PhysicsWorld::Unregister(Rigidbody& b) {
  if (!b.rec_) return;
  impl_->Remove(b.rec_);
  b.rec_ = nullptr;
  b.physics_ = nullptr;
}

void PhysicsWorld::Register(Joint& j) {
  assert(!j.rec_ && "joint registered twice");
  j.rec_ = impl_->Add(j);
  j.physics_ = this;
}

void PhysicsWorld::Unregister(Joint& j) {
  if (!j.rec_) return;
  impl_->Remove(j.rec_);
  j.rec_ = nullptr;
  j.physics_ = nullptr;
}

}  // namespace rd

/*
 * Answers ray and overlap queries, steps the simulation and delivers its callbacks from two world
 * phases, and keeps the settings that decide which colliders may meet. Colliders, bodies and
 * joints register here; each holds the record Impl made for it until it unregisters. A ray or
 * overlap query runs Sync first, then checks its arguments, tells the recorder if there is one,
 * and walks the collision structures with a visitor or callback. Changing a collision filter
 * invalidates the records of the colliders concerned.
 */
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

// Calls fn for each collider within radius of centre. The broadphase trees narrow the search to
// proxies whose boxes meet the sphere's bounding box, then Test measures the true distance to each
// shape. Calls come in tree order, so callers sort if order matters. The traversal works on the
// shared nodeStack, so fn must not start another overlap query.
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
      // A shape without a record is skipped. The layer is checked per collider, because the
      // colliders of one compound can sit on objects with different layers.
      if (!r || !InMask(mask, r->collider->object().layer())) return;
      Pose pose = ToPose(frame);
      // The closest point is found in the shape's own space and brought back to world space.
      // Squared lengths avoid a root, and touching counts: with radius 2 and the closest point 2
      // away, 4 <= 4 is a hit.
      Vec3 q = pose.Apply(ClosestPointLocal(r->dims, pose.ApplyInverse(centre)));
      Vec3 d = q - centre;
      if (glm::dot(d, d) <= radius2) fn(const_cast<ColliderRec*>(r));
    }
    void Process(const btDbvtNode* leaf) override {
      auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      // Trigger objects are the ones without contact response, so this one flag drops a whole
      // object when triggers are not wanted.
      if (!Ours(o) || (!triggers && !o->hasContactResponse())) return;
      const btCollisionShape* shape = o->getCollisionShape();
      if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        // Every child is tested by itself, so one body can report several colliders.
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
  // Bullet's broadphase keeps two trees, one for moving and one for resting proxies. A proxy is in
  // one of them at a time, so searching both misses nothing and repeats nothing.
  for (btDbvt& set : broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, volume, nodeStack, leaves);
}

}  // namespace physics_detail

// ---------------------------------------------------------------- PhysicsWorld

using physics_detail::Impl;
using physics_detail::ToBt;
using physics_detail::ToVec;

// Null once the hit collider is gone, so a stored hit must be checked before use.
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
  // Both hooks capture this, so they must be gone before impl_ is destroyed.
  world_.RemoveHook(simulate_hook_);
  world_.RemoveHook(callbacks_hook_);
}

float PhysicsWorld::fallLimit() const { return impl_->fallLimit; }
void PhysicsWorld::set_fallLimit(float metres) { impl_->fallLimit = metres; }

Vec3 PhysicsWorld::gravity() const { return ToVec(impl_->dynamics.getGravity()); }

void PhysicsWorld::set_gravity(const Vec3& g) {
  impl_->dynamics.setGravity(ToBt(g));
  // Bullet keeps a gravity value on each body, so bodies that already exist are given the new one
  // here. Bodies that opted out keep theirs, and one with no Bullet body yet is passed over.
  for (auto& b : impl_->bodies)
    if (b->bt && b->rb->useGravity()) b->bt->setGravity(ToBt(g));
}

namespace {

struct NearestRay : physics_detail::RayVisitor {
  physics_detail::ColliderRec* rec = nullptr;
  float distance = 0;
  Vec3 normal{0};
  using RayVisitor::RayVisitor;
  float Hit(physics_detail::ColliderRec* r, float d, const Vec3& n) override {
    // Of hits at equal distance the first reported wins. The returned value is the new ray length:
    // unchanged for a rejected hit, shortened to d for an accepted one.
    if (rec && d >= distance) return limit;
    rec = r;
    distance = d;
    normal = n;
    return d;
  }
};

// Keeps the nearest `capacity` hits in the caller's buffer, sorted by distance, shrinking
// the ray to the farthest kept hit once full. The buffer's own distances are the sort keys,
// so nothing else is stored.
struct AllRays : physics_detail::RayVisitor {
  RaycastHit* buffer;
  int capacity;
  int count = 0;
  Vec3 from, dir;
  AllRays(float l, uint32_t m, bool t, RaycastHit* b, int c, const Vec3& f, const Vec3& d)
      : RayVisitor(l, m, t), buffer(b), capacity(c), from(f), dir(d) {}
  // Insertion sort into the buffer. With capacity 2 holding distances 2 and 5, a hit at 1 moves 2
  // into the last slot, drops 5, and returns 2 as the new ray length.
  float Hit(physics_detail::ColliderRec* r, float d, const Vec3& n) override {
    int at = count;
    while (at > 0 && buffer[at - 1].distance > d) --at;
    // The buffer is full and nothing in it is farther than this hit.
    if (at >= capacity) return limit;
    const int last = std::min(count, capacity - 1);
    for (int k = last; k > at; --k) buffer[k] = std::move(buffer[k - 1]);
    RaycastHit& h = buffer[at];
    h.point = from + dir * d;
    h.normal = n;
    h.distance = d;
    h.collider = Ref<Collider>(r->collider);
    h.rigidbody = Ref<Rigidbody>(r->body ? r->body->rb : nullptr);
    count = std::min(count + 1, capacity);
    // Until the buffer is full the ray keeps its length, since a farther hit could still fill a
    // free slot.
    return count == capacity ? buffer[capacity - 1].distance : limit;
  }
};

// The unit direction and the length of a query ray; false for no ray at all.
bool RaySegment(const Vec3& direction, float maxDistance, Vec3& dir, float& length) {
  float len = glm::length(direction);
  // The comparisons are negated so that NaN fails them too. A near-zero direction is refused
  // before it is used as a divisor.
  if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
  // An infinite maxDistance becomes 100000, which keeps the ray's end point finite.
  length = std::min(maxDistance, physics_detail::kMaxRayLength);
  dir = direction / len;
  return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           RaycastHit& out, QueryTriggers triggers) {
  const physics_detail::Recording recording(impl_->recorder);
  impl_->Sync();
  Vec3 dir;
  float length;
  // On a miss or a refused ray, out is left as the caller had it.
  if (!RaySegment(direction, maxDistance, dir, length)) return false;
  // The final 0 marks a nearest-hit query; RaycastNonAlloc passes its capacity, which is at least
  // 1 by then.
  if (impl_->recorder) impl_->recorder->Ray(origin, dir, length, mask, triggers == QueryTriggers::Collide, 0);
  NearestRay ray(length, mask, triggers == QueryTriggers::Collide);
  impl_->CastRay(origin, dir, ray);
  if (!ray.rec) return false;
  out.point = origin + dir * ray.distance;
  out.normal = ray.normal;
  out.distance = ray.distance;
  out.collider = Ref<Collider>(ray.rec->collider);
  out.rigidbody = Ref<Rigidbody>(ray.rec->body ? ray.rec->body->rb : nullptr);
  return true;
}

// Returns how many hits were written, nearest first; buffer entries past that count are untouched.
int PhysicsWorld::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* buffer,
                                  int capacity, LayerMask mask, QueryTriggers triggers) {
  const physics_detail::Recording recording(impl_->recorder);
  impl_->Sync();
  Vec3 dir;
  float length;
  if (capacity <= 0 || !buffer || !RaySegment(direction, maxDistance, dir, length)) return 0;
  if (impl_->recorder) impl_->recorder->Ray(origin, dir, length, mask, triggers == QueryTriggers::Collide, capacity);
  AllRays ray(length, mask, triggers == QueryTriggers::Collide, buffer, capacity, origin, dir);
  impl_->CastRay(origin, dir, ray);
  return ray.count;
}

void PhysicsWorld::OverlapSphere(const Vec3& centre, float radius, LayerMask mask, std::vector<Collider*>& out,
                                 QueryTriggers triggers) {
  const physics_detail::Recording recording(impl_->recorder);
  out.clear();
  impl_->Sync();
  // Refuses negative and NaN radii, leaving out empty. Zero is allowed and finds colliders that
  // the point touches.
  if (!(radius >= 0)) return;
  if (impl_->recorder) impl_->recorder->Overlap(centre, radius, mask, triggers == QueryTriggers::Collide);
  impl_->ForEachOverlap(centre, radius, mask, triggers == QueryTriggers::Collide,
                        [&](physics_detail::ColliderRec* r) { out.push_back(r->collider); });
  // Sorting by serial makes the result independent of how the trees happen to be arranged.
  std::sort(out.begin(), out.end(), [](Collider* x, Collider* y) { return x->rec_->serial < y->rec_->serial; });
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vec3& centre, float radius, Collider** buffer, int capacity,
                                        LayerMask mask, QueryTriggers triggers) {
  const physics_detail::Recording recording(impl_->recorder);
  impl_->Sync();
  if (capacity <= 0 || !buffer || !(radius >= 0)) return 0;
  if (impl_->recorder) impl_->recorder->Overlap(centre, radius, mask, triggers == QueryTriggers::Collide);
  int count = 0;
  // Overlaps beyond capacity are dropped in the order the trees give them, so the sort below
  // orders only those that were kept.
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
  // A set bit means the two layers collide. Both rows are written to keep the matrix symmetric:
  // ignoring layers 3 and 5 clears bit 5 of row 3 and bit 3 of row 5. That is why comparing row a
  // alone is enough to detect a change.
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
  // Masking with 31 keeps the index and the shift in range, so layer 33 reads as layer 1.
  return (impl_->layerMatrix[static_cast<size_t>(a & 31)] & (1u << (b & 31))) == 0;
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  // Besides saving a rebuild, this keeps a pair from being entered twice.
  if (a.Ignores(&b) == ignore) return;
  auto& p = const_cast<Collider&>(a);
  auto& q = const_cast<Collider&>(b);
  if (ignore) {
    // A collider that ignores one usually ignores a whole rig's worth: room for that at once.
    for (Collider* c : {&p, &q})
      if (c->ignored_.size() == c->ignored_.capacity()) c->ignored_.reserve(std::max<size_t>(16, 2 * c->ignored_.size()));
    p.ignored_.push_back(&q);
    // Each collider lists the other, so either side can answer Ignores; a collider paired with
    // itself is entered once.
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

// The record and the back pointer are set together here and cleared together in Unregister.
void PhysicsWorld::Register(Collider& c) {
  assert(!c.rec_ && "collider registered twice");
  c.rec_ = impl_->Add(c);
  c.physics_ = this;
}

void PhysicsWorld::Unregister(Collider& c) {
  // Unregistering something that holds no record does nothing, so a repeated call is harmless.
  if (!c.rec_) return;
  impl_->Remove(c.rec_);
  c.rec_ = nullptr;
  c.physics_ = nullptr;
}

void PhysicsWorld::Reshape(Collider& c) {
  // A collider that is not registered has no record to rebuild.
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

// Joint::OnActivate fixes the joint's frames before calling this, so they are ready when Impl adds
// the joint.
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

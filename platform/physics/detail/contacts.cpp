// Trigger and contact reports: read from Bullet's manifolds after each step, compared with
// the pairs touching after the previous one, delivered in the callbacks phase.

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/core/guarded.h"
#include "platform/physics/collider.h"
#include "platform/physics/detail/impl.h"
#include "platform/physics/rigidbody.h"

namespace rd::physics_detail {

namespace {
// A pair begins to touch at this separation or less; once touching it stays so while Bullet
// keeps a contact point (within its breaking threshold), so resting contacts do not flicker.
constexpr float kEnterSeparation = 1e-3f;
}  // namespace

bool Impl::BothAsleep(const PairState& s) const {
  auto objectOf = [](const ColliderRec* r) -> const btCollisionObject* {
    if (r->object) return InWorld(r->object.get()) ? r->object.get() : nullptr;
    if (r->body && r->body->inWorld) return r->body->bt.get();
    return nullptr;
  };
  const btCollisionObject* a = objectOf(s.a);
  const btCollisionObject* b = objectOf(s.b);
  return a && b && !a->isActive() && !b->isActive();
}

void Impl::Gather() {
  samples.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool triggerPair = !o0->hasContactResponse() || !o1->hasContactResponse();
    if (o0->checkCollideWith(o1) && o1->checkCollideWith(o0)) {
      for (int k = 0; k < n; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        ColliderRec* r0 = RecOf(o0, pt.m_index0);
        ColliderRec* r1 = RecOf(o1, pt.m_index1);
        if (!r0 || !r1 || (!r0->body && !r1->body)) continue;
        Sample s;
        s.key = PairKey(r0->serial, r1->serial);
        const bool first = r0->serial < r1->serial;
        s.a = first ? r0 : r1;
        s.b = first ? r1 : r0;
        s.separation = pt.getDistance();
        s.point = ToVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        // Bullet's normal points from body 1 towards body 0.
        Vec3 n01 = ToVec(pt.m_normalWorldOnB);
        s.normal = first ? n01 : -n01;
        samples.push_back(s);
      }
    }
    // A trigger's points would outlive the overlap; reading fresh ones each step keeps
    // entries and exits exact.
    if (triggerPair) m->clearManifold();
  }
  samples.insert(samples.end(), sweepSamples.begin(), sweepSamples.end());
  sweepSamples.clear();
  std::sort(samples.begin(), samples.end(), [](const Sample& x, const Sample& y) {
    return x.key != y.key ? x.key < y.key : x.separation < y.separation;
  });

  nextTouching.clear();
  events.clear();
  size_t i = 0, p = 0;
  while (i < samples.size() || p < touching.size()) {
    if (p < touching.size() && (i >= samples.size() || touching[p].key < samples[i].key)) {
      if (BothAsleep(touching[p])) nextTouching.push_back(touching[p]);
      ++p;
      continue;
    }
    size_t j = i;
    while (j < samples.size() && samples[j].key == samples[i].key) ++j;
    const bool was = p < touching.size() && touching[p].key == samples[i].key;
    if (was) ++p;
    if (was || samples[i].separation <= kEnterSeparation) {
      // A pair met only on a sweep's way is reported but not left touching: the mover ended
      // the step elsewhere, and passing through again is a new touch.
      const bool ended = std::any_of(samples.begin() + static_cast<ptrdiff_t>(i), samples.begin() + static_cast<ptrdiff_t>(j),
                                     [](const Sample& s) { return !s.swept; });
      if (ended) nextTouching.push_back({samples[i].key, samples[i].a, samples[i].b});
      AddEvent(i, j, !was);
    }
    i = j;
  }
  touching.swap(nextTouching);
}

void Impl::AddEvent(size_t first, size_t last, bool fresh) {
  const Sample& s = samples[first];
  ColliderRec* a = s.a;
  ColliderRec* b = s.b;
  const bool trigger = a->trigger || b->trigger;
  if (trigger && !fresh) return;
  auto steps = [fresh](const ColliderRec* self, const ColliderRec* other) {
    const Rigidbody* rb = self->body ? self->body->rb : nullptr;
    return rb && (fresh || other->body || rb->continuingStaticContacts) && rb->OnContactStep.HasSubscribers();
  };
  const bool stepA = !trigger && steps(a, b);
  const bool stepB = !trigger && steps(b, a);
  if (!fresh && !stepA && !stepB) return;
  PendingEvent& e = events.emplace_back();
  e.trigger = trigger;
  e.fresh = fresh;
  e.stepA = stepA;
  e.stepB = stepB;
  e.a = Ref<Collider>(a->collider);
  e.b = Ref<Collider>(b->collider);
  // Impact velocities: a dynamic body's from before the solver stopped it, a kinematic
  // one's from its move.
  auto velocity = [](const BodyRec* body) {
    if (!body) return Vec3(0);
    return body->kinematic ? ToVec(body->bt->getLinearVelocity()) : body->velocityBefore;
  };
  e.velocityA = velocity(a->body);
  e.velocityB = velocity(b->body);
  e.count = 0;
  for (size_t k = first; k < last && e.count < Collision::kMaxContacts; ++k)
    e.points[static_cast<size_t>(e.count++)] = ContactPoint{samples[k].point, samples[k].normal, samples[k].separation};
}

namespace {
Collision About(Collider& other, Rigidbody* otherBody, const Vec3& otherVelocity, const Vec3& selfVelocity,
                const PendingEvent& e, bool flip) {
  Collision c;
  c.collider = &other;
  c.rigidbody = otherBody;
  c.object = otherBody ? &otherBody->object() : &other.object();
  c.relativeVelocity = otherVelocity - selfVelocity;
  c.contactCount = e.count;
  for (int k = 0; k < e.count; ++k) {
    ContactPoint p = e.points[static_cast<size_t>(k)];
    if (flip) p.normal = -p.normal;
    c.points[static_cast<size_t>(k)] = p;
  }
  return c;
}
}  // namespace

Rigidbody* Impl::BodyFor(const Collider& c) const {
  if (c.rec_ && c.rec_->body) return c.rec_->body->rb;
  return c.attachedRigidbody();
}

// Calls `call` on every active-and-enabled behaviour of the collider's object and of its
// body's object, while both parties still take part (a handler may switch either off).
template <class Call>
void Impl::SendToBehaviours(Collider& self, const Collider& other, const char* moment, Call&& call) {
  SceneObject* own = &self.object();
  Rigidbody* body = BodyFor(self);
  SceneObject* bodyObject = body && &body->object() != own ? &body->object() : nullptr;
  for (SceneObject* o : {own, bodyObject}) {
    if (!o) continue;
    recipients.clear();
    for (const auto& c : o->components())
      if (auto* bh = dynamic_cast<Behaviour*>(c.get())) recipients.push_back(bh);
    for (size_t k = 0; k < recipients.size(); ++k) {
      if (!self.inPhysics() || !other.inPhysics()) return;
      Behaviour& b = *recipients[k];
      if (b.isActiveAndEnabled()) CallGuarded(b, moment, [&] { call(b); });
    }
  }
}

void Impl::SendTrigger(Collider& self, Collider& other) {
  SendToBehaviours(self, other, "OnTriggerEnter", [&](Behaviour& b) { b.OnTriggerEnter(other); });
}

void Impl::SendContact(Collider& self, const Collision& collision) {
  SendToBehaviours(self, *collision.collider, "OnContact", [&](Behaviour& b) { b.OnContact(collision); });
}

void Impl::Deliver() {
  const Recording recording(recorder);
  // Handlers may change the world freely: everything they could invalidate was copied out
  // by Gather, and after every call the colliders and bodies are looked up again through
  // their Refs (a handler may switch either party off, or destroy it). Each handler fails
  // alone: behaviours through SendToBehaviours, step listeners through their GuardedEvent.
  for (size_t k = 0; k < events.size(); ++k) {
    const PendingEvent& e = events[k];
    auto taking = [&e] {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      return a && b && a->inPhysics() && b->inPhysics();
    };
    if (!taking()) continue;
    if (e.trigger) {
      SendTrigger(*e.a.get(), *e.b.get());
      if (taking()) SendTrigger(*e.b.get(), *e.a.get());
      continue;
    }
    Collider& a = *e.a.get();
    Collider& b = *e.b.get();
    const Collision aboutB = About(b, BodyFor(b), e.velocityB, e.velocityA, e, false);
    const Collision aboutA = About(a, BodyFor(a), e.velocityA, e.velocityB, e, true);
    if (e.fresh) {
      SendContact(a, aboutB);
      if (taking()) SendContact(*e.b.get(), aboutA);
    }
    if (e.stepA && taking())
      if (Rigidbody* body = BodyFor(*e.a.get())) body->OnContactStep.Raise(aboutB, !e.fresh);
    if (e.stepB && taking())
      if (Rigidbody* body = BodyFor(*e.b.get())) body->OnContactStep.Raise(aboutA, !e.fresh);
  }
  events.clear();
}

void Impl::Purge(ColliderRec* r) {
  std::erase_if(touching, [r](const PairState& s) { return s.a == r || s.b == r; });
  std::erase_if(sweepSamples, [r](const Sample& s) { return s.a == r || s.b == r; });
}

}  // namespace rd::physics_detail

// The narrow phase, skipped where its outcome is already known: an animated (kinematic) limb
// standing in static ground. Such a pair moves nothing (neither side yields), and once it
// touches, nothing is reported while it goes on touching unless the limb's body wants
// continuing contacts with static colliders, which puppets' muscles do not. So while the two
// stay clearly interpenetrating, Bullet's closest-point search (a penetration depth solve,
// each step, for every foot of every standing enemy) cannot change anything: the pair keeps
// its contact points, and the search runs again as soon as the limb may be leaving.

#include <algorithm>

#include "platform/physics/detail/impl.h"
#include "platform/physics/rigidbody.h"

namespace rd::physics_detail {
namespace {

// Interpenetrating by more than this, the pair is touching whatever the search would find.
constexpr float kSure = 1e-3f;

float DistanceToBox(const btVector3& local, const btVector3& half) {
  btVector3 out(std::max(std::abs(local.x()) - half.x(), 0.f), std::max(std::abs(local.y()) - half.y(), 0.f),
                std::max(std::abs(local.z()) - half.z(), 0.f));
  return out.length();
}

// Whether a sphere or capsule surely overlaps a box: a point of its axis lies within its
// radius of the box. Bullet's box is its core rounded by its margin, so the distance is
// measured to the core.
bool SurelyInside(const btCollisionObject& round, const btCollisionObject& box) {
  const auto& b = static_cast<const btBoxShape&>(*box.getCollisionShape());
  const btVector3& half = b.getHalfExtentsWithoutMargin();
  const btTransform toBox = box.getWorldTransform().inverse() * round.getWorldTransform();
  const btCollisionShape& shape = *round.getCollisionShape();
  float radius = 0;
  btVector3 axis(0, 0, 0);
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    radius = static_cast<const btSphereShape&>(shape).getRadius();
  } else {
    const auto& c = static_cast<const btCapsuleShape&>(shape);
    radius = c.getRadius();
    axis[c.getUpAxis()] = c.getHalfHeight();
  }
  const float reach = radius + b.getMargin() - kSure;
  if (reach <= 0) return false;
  const btVector3 centre = toBox.getOrigin();
  const btVector3 along = toBox.getBasis() * axis;
  for (const btVector3& p : {centre - along, centre + along, centre})
    if (DistanceToBox(p, half) < reach) return true;
  return false;
}

bool Round(const btCollisionObject& o) {
  const int type = o.getCollisionShape()->getShapeType();
  return type == CAPSULE_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
}

}  // namespace

bool Impl::WasTouching(const ColliderRec* x, const ColliderRec* y) const {
  const uint64_t key = PairKey(x->serial, y->serial);
  auto it = std::lower_bound(touching.begin(), touching.end(), key,
                             [](const PairState& s, uint64_t k) { return s.key < k; });
  return it != touching.end() && it->key == key;
}

void Dispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto& self = static_cast<Dispatcher&>(d);
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const btCollisionObject* limb = o0->isKinematicObject() ? o0 : o1;
  const btCollisionObject* ground = limb == o0 ? o1 : o0;
  if (pair.m_algorithm && self.impl && limb->isKinematicObject() && ground->isStaticObject() &&
      limb->hasContactResponse() && ground->hasContactResponse() && Ours(limb) && Ours(ground) && Round(*limb) &&
      ground->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE && SurelyInside(*limb, *ground)) {
    // The geometry first: it reads only the two transforms the search would read anyway,
    // and on a level where limbs stand on the ground rather than in it, it is all that runs.
    const Impl& impl = *self.impl;
    const BodyRec* body = impl.BodyOf(limb);
    const ColliderRec* a = impl.RecOf(limb, -1);
    const ColliderRec* b = impl.RecOf(ground, -1);
    if (body && a && b && !(body->rb->continuingStaticContacts && body->rb->OnContactStep.HasSubscribers())) {
      self.manifolds.resize(0);
      pair.m_algorithm->getAllContactManifolds(self.manifolds);
      if (self.manifolds.size() == 1 && self.manifolds[0]->getNumContacts() > 0 && impl.WasTouching(a, b)) return;
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

}  // namespace rd::physics_detail

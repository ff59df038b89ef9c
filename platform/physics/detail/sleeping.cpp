// Sleeping: when a dynamic body stops costing a simulation step.
//
// Bullet lets a body sleep once it has moved slower than its thresholds for two seconds. A
// limp ragdoll at rest never does: the solver keeps a faint tremble at its joint limits, in
// bursts fast enough to defeat any speed threshold, so a level strewn with the fallen would
// simulate every one of them for as long as it lasts. The tremble goes nowhere, though: a
// body that has stayed within kRestDrift of where it lay, turned by less than kRestTurn, for
// kRestTime wants to sleep as well. Bullet's islands still decide: bodies joined by a joint
// or touching sleep together, and a contact with a moving body wakes them all.

#include "platform/physics/detail/impl.h"

#include <algorithm>
#include <limits>

namespace rd::physics_detail {
namespace {
constexpr float kRestDrift = 0.02f;  // m
constexpr float kRestTurn = 0.05f;   // length of an axis' drift, about 3 degrees
constexpr float kRestTime = 0.5f;    // s of game time

void Anchor(BodyRec& b, const btTransform& t) {
  b.restOrigin = t.getOrigin();
  b.restAxisX = t.getBasis().getColumn(0);
  b.restAxisY = t.getBasis().getColumn(1);
  b.restTime = 0;
}
}  // namespace

void Impl::Wake(BodyRec* b) {
  if (b->fallen) {
    b->fallen = false;
    b->bt->forceActivationState(ACTIVE_TAG);
  }
  b->bt->activate(true);
  b->resting = false;
  Anchor(*b, b->bt->getWorldTransform());
}

bool Impl::Still(btRigidBody& body, float dt) {
  if (body.getUserIndex() != kTagBody || body.isStaticOrKinematicObject()) return false;
  const int state = body.getActivationState();
  if (state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION) return false;
  BodyRec& b = *static_cast<BodyRec*>(body.getUserPointer());
  const btTransform& t = body.getWorldTransform();
  if (state == ISLAND_SLEEPING) {
    b.resting = true;
    return true;
  }
  if (b.resting) {
    // Woken by a contact since: it must come to rest again where it is now.
    b.resting = false;
    Anchor(b, t);
    return false;
  }
  const btMatrix3x3& basis = t.getBasis();
  if ((t.getOrigin() - b.restOrigin).length2() > kRestDrift * kRestDrift ||
      (basis.getColumn(0) - b.restAxisX).length2() > kRestTurn * kRestTurn ||
      (basis.getColumn(1) - b.restAxisY).length2() > kRestTurn * kRestTurn) {
    Anchor(b, t);
    return false;
  }
  b.restTime += dt;
  return b.restTime >= kRestTime;
}

// Looked at twice a second: a body falls at most a few metres further meanwhile.
void Impl::LeaveFallen() {
  constexpr uint64_t kEvery = 25;
  if (stepSerial % kEvery != 0) return;
  auto falling = [&](const BodyRec* b) {
    return b->inWorld && !b->kinematic && b->bt->isActive() && b->bt->getLinearVelocity().y() <= 0;
  };
  bool any = false;
  for (const BodyRec* b : dynamicOrder) any = any || falling(b);
  if (!any) return;
  float floor = std::numeric_limits<float>::max();
  const btCollisionObjectArray& objects = dynamics.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* o = objects[i];
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (!proxy || o->getCollisionShape() == &emptyShape) continue;
    if (!o->isStaticOrKinematicObject()) continue;
    floor = std::min(floor, proxy->m_aabbMin.y());
  }
  if (floor == std::numeric_limits<float>::max()) return;  // nothing to fall below
  const float below = floor - fallLimit;
  auto beyond = [&](const BodyRec* b) {
    if (b->fallen) return true;
    if (!falling(b)) return false;
    const btBroadphaseProxy* proxy = b->bt->getBroadphaseHandle();
    return proxy && proxy->m_aabbMax.y() < below;
  };
  for (BodyRec* b : dynamicOrder) {
    if (b->fallen || !beyond(b)) continue;
    // A rig is left behind whole, or not at all: a joint to a body still in the world would
    // pull at one that no longer moves.
    fallenRig.clear();
    fallenRig.push_back(b);
    bool whole = true;
    for (size_t k = 0; k < fallenRig.size() && whole; ++k)
      for (const JointRec* j : fallenRig[k]->joints) {
        if (!j->constraint || !j->constraint->isEnabled()) continue;
        for (BodyRec* other : {j->own, j->other}) {
          if (!other || std::find(fallenRig.begin(), fallenRig.end(), other) != fallenRig.end()) continue;
          if (!beyond(other)) {
            whole = false;
            break;
          }
          fallenRig.push_back(other);
        }
        if (!whole) break;
      }
    if (!whole) continue;
    for (BodyRec* r : fallenRig) {
      if (r->fallen) continue;
      r->fallen = true;
      r->bt->forceActivationState(DISABLE_SIMULATION);
    }
  }
}

}  // namespace rd::physics_detail

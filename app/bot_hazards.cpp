/*
 * Judges a dash path by sampling points along it and testing each against traps and vision cones.
 * Find gathers references from the loaded scenes and has to run before the queries, which then
 * skip whatever is gone or inactive at that moment. DashWayBlocked trims the path to the dash's
 * reach and passes it to OnTheWay. The free functions fill a temporary Hazards, so a call to one
 * pays for a whole scene walk.
 */
#include "app/bot_hazards.h"

#include "enemies/field_of_view.h"
#include "enemies/trap.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace rd::app {
namespace {

constexpr float kSampleStep = 0.5f;

// Active in the hierarchy: what a search by type would have found.
template <class T>
T* Found(const Ref<T>& ref) {
  T* t = ref.get();
  return t && t->object().activeInHierarchy() ? t : nullptr;
}

bool ConeSees(World& world, FieldOfView& cone, const Vec3& point) {
  const Vec3 eye = cone.viewPosition();
  const Vec3 to = point - eye;
  const float dst = glm::length(to);
  // The range is widened by half a unit. A point at the eye itself counts as seen, since it has no
  // direction to measure an angle from.
  if (dst > cone.viewRadius + 0.5f || dst < 1e-4f) return dst < 1e-4f;
  // A few degrees of margin: the cone keeps turning while the dash runs.
  if (AngleBetween(cone.transform().forward(), to) > cone.viewAngle / 2 + 12) return false;
  RaycastHit hit;
  // The ray stops at the point, so a hit means an obstacle hides it.
  return !world.Service<PhysicsWorld>().Raycast(eye, to, dst, cone.obstacleMask, hit);
}

}  // namespace

void Hazards::Find(World& world) {
  traps_.clear();
  cones_.clear();
  std::vector<Trap*> traps;
  std::vector<FieldOfView*> cones;
  for (const auto& scene : world.scenes())
    for (const auto& root : scene->roots()) {
      if (!root->alive()) continue;
      root->GetComponentsInChildren(traps, /*includeInactive=*/true);
      root->GetComponentsInChildren(cones, /*includeInactive=*/true);
    }
  std::vector<Collider*> colliders;
  for (Trap* trap : traps) {
    // Emptied for each trap, so its list holds only the colliders below it.
    colliders.clear();
    trap->object().GetComponentsInChildren(colliders, /*includeInactive=*/true);
    TrapVolumes& t = traps_.emplace_back();
    t.trap = trap;
    t.colliders.assign(colliders.begin(), colliders.end());
  }
  cones_.assign(cones.begin(), cones.end());
}

bool Hazards::TrapNear(const TrapVolumes& trap, const Vec3& point, float clearance) const {
  for (const Ref<Collider>& ref : trap.colliders) {
    const Collider* c = Found(ref);
    if (!c || !c->isTrigger() || !c->inPhysics()) continue;
    // The player stands on the ground; traps hurt at body height.
    const Vec3 body = point + Vec3(0, 0.7f, 0);
    if (glm::distance(c->ClosestPoint(body), body) < clearance) return true;
  }
  return false;
}

bool Hazards::InSightOfACone(World& world, const Vec3& point) const {
  for (const Ref<FieldOfView>& ref : cones_)
    if (FieldOfView* cone = Found(ref); cone && ConeSees(world, *cone, point)) return true;
  return false;
}

bool Hazards::OnTheWay(World& world, const Vec3& from, const Vec3& to, float clearance) const {
  if (traps_.empty() && cones_.empty()) return false;
  const float length = glm::distance(from, to);
  // Keeps the spacing within kSampleStep: a length of 3.2 gives 1 + 6 = 7 steps of about 0.46, so
  // eight points with both ends. A zero length still gives one step, which keeps the division
  // below defined.
  const int samples = 1 + static_cast<int>(length / kSampleStep);
  for (int i = 0; i <= samples; ++i) {
    const Vec3 p = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(samples));
    for (const TrapVolumes& trap : traps_)
      if (Found(trap.trap) && TrapNear(trap, p, clearance)) return true;
    if (InSightOfACone(world, p)) return true;
  }
  return false;
}

bool Hazards::DashWayBlocked(World& world, const Vec3& from, const Vec3& to, float reach) const {
  // With a target 10 away and a reach of 4, the checked path ends 4 along the line.
  const Vec3 end = glm::distance(from, to) > reach ? from + SafeNormalize(to - from) * reach : to;
  return !InSightOfACone(world, from) && OnTheWay(world, from, end);
}

bool HazardOnTheWay(World& world, const Vec3& from, const Vec3& to, float clearance) {
  Hazards h;
  h.Find(world);
  return h.OnTheWay(world, from, to, clearance);
}

bool InSightOfACone(World& world, const Vec3& point) {
  Hazards h;
  h.Find(world);
  return h.InSightOfACone(world, point);
}

bool DashWayBlocked(World& world, const Vec3& from, const Vec3& to, float reach) {
  Hazards h;
  h.Find(world);
  return h.DashWayBlocked(world, from, to, reach);
}

}  // namespace rd::app

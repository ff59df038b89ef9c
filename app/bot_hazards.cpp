#include "app/bot_hazards.h"

#include <vector>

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

bool TrapNear(const Trap& trap, const Vec3& point, float clearance) {
  std::vector<Collider*> colliders;
  trap.object().GetComponentsInChildren(colliders);
  for (const Collider* c : colliders) {
    if (!c->isTrigger() || !c->inPhysics()) continue;
    // The player stands on the ground; traps hurt at body height.
    const Vec3 body = point + Vec3(0, 0.7f, 0);
    if (glm::distance(c->ClosestPoint(body), body) < clearance) return true;
  }
  return false;
}

bool ConeSees(World& world, FieldOfView& cone, const Vec3& point) {
  const Vec3 eye = cone.viewPosition();
  const Vec3 to = point - eye;
  const float dst = glm::length(to);
  if (dst > cone.viewRadius + 0.5f || dst < 1e-4f) return dst < 1e-4f;
  // A few degrees of margin: the cone keeps turning while the dash runs.
  if (AngleBetween(cone.transform().forward(), to) > cone.viewAngle / 2 + 12) return false;
  RaycastHit hit;
  return !world.Service<PhysicsWorld>().Raycast(eye, to, dst, cone.obstacleMask, hit);
}

}  // namespace

bool InSightOfACone(World& world, const Vec3& point) {
  std::vector<FieldOfView*> cones;
  world.FindObjectsOfType(cones);
  for (FieldOfView* cone : cones)
    if (ConeSees(world, *cone, point)) return true;
  return false;
}

bool HazardOnTheWay(World& world, const Vec3& from, const Vec3& to, float clearance) {
  std::vector<Trap*> traps;
  world.FindObjectsOfType(traps);
  std::vector<FieldOfView*> cones;
  world.FindObjectsOfType(cones);
  if (traps.empty() && cones.empty()) return false;
  const float length = glm::distance(from, to);
  const int samples = 1 + static_cast<int>(length / kSampleStep);
  for (int i = 0; i <= samples; ++i) {
    const Vec3 p = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(samples));
    for (const Trap* trap : traps)
      if (TrapNear(*trap, p, clearance)) return true;
    for (FieldOfView* cone : cones)
      if (ConeSees(world, *cone, p)) return true;
  }
  return false;
}

bool DashWayBlocked(World& world, const Vec3& from, const Vec3& to, float reach) {
  const Vec3 end = glm::distance(from, to) > reach ? from + SafeNormalize(to - from) * reach : to;
  return !InSightOfACone(world, from) && HazardOnTheWay(world, from, end);
}

}  // namespace rd::app

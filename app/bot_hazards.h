#pragma once
// What the bot looks at before a dash: whether a trap's hurting volume or a vision cone lies
// on the way from the player to where the dash ends, so it can wait for the trap to pass or
// the cone to look away.

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace rd {
class Collider;
class FieldOfView;
class Trap;
class World;
}  // namespace rd

namespace rd::app {

// The traps and cones of the loaded scenes, found once by a walk of every object (active or
// not) rather than by a search each frame. A level brings its hazards with it and only
// switches them on and off while it is played, so each question looks at what is active
// now, as a search would; after a load or reload, Find again.
class Hazards {
 public:
  void Find(World& world);

  // True when a trap's trigger volume comes within `clearance` of the segment, or a vision
  // cone sees a point of it.
  bool OnTheWay(World& world, const Vec3& from, const Vec3& to, float clearance = 1.0f) const;
  // True when a vision cone sees `point` now: waiting there would only cost hit points.
  bool InSightOfACone(World& world, const Vec3& point) const;
  // True when a dash from `from` at a target at `to` is better waited out: a hazard lies on
  // its way, which ends at the target or `reach` along the way when the target lies
  // farther, and no cone sees the player where it stands.
  bool DashWayBlocked(World& world, const Vec3& from, const Vec3& to, float reach) const;

 private:
  struct TrapVolumes {
    Ref<Trap> trap;
    std::vector<Ref<Collider>> colliders;  // below the trap, its own included
  };
  bool TrapNear(const TrapVolumes& trap, const Vec3& point, float clearance) const;
  std::vector<TrapVolumes> traps_;
  std::vector<Ref<FieldOfView>> cones_;
};

// The same questions, with the hazards found for this one call.
bool HazardOnTheWay(World& world, const Vec3& from, const Vec3& to, float clearance = 1.0f);
bool InSightOfACone(World& world, const Vec3& point);
bool DashWayBlocked(World& world, const Vec3& from, const Vec3& to, float reach);

}  // namespace rd::app

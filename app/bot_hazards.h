#pragma once
// What the bot looks at before a dash: whether a trap's hurting volume or a vision cone lies
// on the way from the player to where the dash ends, so it can wait for the trap to pass or
// the cone to look away.

#include "platform/core/math.h"

namespace rd {
class World;
}

namespace rd::app {

// True when a trap's trigger volume comes within `clearance` of the segment, or a vision cone
// sees a point of it.
bool HazardOnTheWay(World& world, const Vec3& from, const Vec3& to, float clearance = 1.0f);
// True when a vision cone sees `point` now: waiting there would only cost hit points.
bool InSightOfACone(World& world, const Vec3& point);
// True when a dash from `from` at a target at `to` is better waited out: a hazard lies on its
// way, which ends at the target or `reach` along the way when the target lies farther, and
// no cone sees the player where it stands.
bool DashWayBlocked(World& world, const Vec3& from, const Vec3& to, float reach);

}  // namespace rd::app

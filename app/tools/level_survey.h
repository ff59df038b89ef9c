#pragma once
// What a designer needs to know of one level scene, read off its objects as the content builds
// them, detached, without running anything: the solid boxes, the sectors with their start points,
// exits and targets, the enemies' routes and radii, vision cones and traps over their cycles, and
// the chain of dashes the player makes in each sector when every tap goes at the nearest live
// target (the dash's own rule, NearestLiveTarget). The linter judges a survey; the map draws it.

#include <map>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace rd {
class SceneObject;
struct LoadedScene;
}  // namespace rd

namespace rd::app::tools {

// A collider as a box in world space: centre, unit axes and half extents along them. Spheres and
// capsules are their bounding boxes, which is close enough for a designer's check.
struct Box {
  Vec3 center{0};
  Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 half{0};
  bool Contains(const Vec3& p, float inflate = 0) const;
  // The segment a..b comes within `inflate` of the box (the box grown by it on every side).
  bool Touches(const Vec3& a, const Vec3& b, float inflate = 0) const;
  // Distance along the ray from `a` towards `b` (0..1) where it enters the box, or -1.
  float Enter(const Vec3& a, const Vec3& b) const;
};

// Where a finding points: the object's names from its root, and the JSON path of the nearest
// object (itself or a parent) that the scene file writes.
struct Place {
  std::string object;
  std::string json;
};

struct Solid {
  Box box;
  int layer = 0;
  const SceneObject* object = nullptr;
  bool ground = false;  // layer "Ground": what the level stands on
};

struct Target {
  const SceneObject* object = nullptr;
  Vec3 position{0};
  std::vector<Box> hitBoxes;  // its trigger volumes, which the dashing player enters
  float hp = 0;
  bool immortal = false;
  bool enemy = false;
  int sector = 0;  // index of its sector
};

struct Enemy {
  const SceneObject* object = nullptr;
  Vec3 position{0};
  std::string kind;  // "enemy", "patrol", "turner", "chaser"
  std::vector<Vec3> route;   // patrol: rest, far point
  std::vector<Vec3> lookAt;  // turners: the points it turns to
  float aggroRadius = 0;     // 0: does not chase
};

struct Cone {
  const SceneObject* object = nullptr;
  Vec3 eye{0};
  float radius = 0;
  float angle = 0;            // full opening, degrees
  float restYaw = 0;          // degrees
  std::vector<float> yaws;    // every direction it looks in over its cycle, sampled
  unsigned obstacleMask = 0;
  // Seen from the eye at yaw `yaw`: inside the radius and the opening, and no solid of the
  // obstacle mask in between.
  bool Sees(const Vec3& p, float yaw, const std::vector<Solid>& solids) const;
};

struct Trap {
  const SceneObject* object = nullptr;
  std::vector<Box> rest;                   // its trigger volumes as placed
  std::vector<std::vector<Box>> moments;   // the same over its cycle, sampled
  bool blinks = false;                     // switched off part of the cycle
  Vec3 pathFrom{0}, pathTo{0};
  bool moves = false;
};

struct DashStep {
  Vec3 from{0}, to{0};
  int sector = 0;
};

struct Sector {
  const SceneObject* object = nullptr;
  bool hasStart = false, hasExit = false;
  Vec3 start{0}, exit{0};
  const SceneObject* startObject = nullptr;
  const SceneObject* exitObject = nullptr;
  std::vector<int> targets;  // indices into LevelSurvey::targets
};

struct LevelSurvey {
  std::string file;  // the scene file, relative to the content folder
  std::string name;
  bool isLevel = false;  // has a LevelSectorsProvider
  bool hasDasher = false;  // an enabled dash player: the chain is followed (not in sling levels)
  float dashDistance = 0;
  bool constantDistance = true;
  float playerRadius = 0.5f;
  float playerDamage = 100;
  Vec3 hitOffset{0, 0.95f, 0};  // from the player's position to the centre of its hit sphere
  Vec3 playerStart{0};
  std::vector<Solid> solids;
  std::vector<Sector> sectors;
  std::vector<Target> targets;
  std::vector<Enemy> enemies;
  std::vector<Cone> cones;
  std::vector<Trap> traps;
  std::vector<const SceneObject*> props;  // breakable props that are not targets
  std::vector<DashStep> chain;
  std::vector<bool> reached;  // per target: killed by the chain
  std::map<const SceneObject*, std::string> jsonPaths;
  Place PlaceOf(const SceneObject* object) const;
};

// Surveys a loaded scene; `fileText` is its file, for the JSON paths of its objects.
LevelSurvey Survey(const LoadedScene& scene, const std::string& relativeFile, const std::string& fileText);

}  // namespace rd::app::tools

#pragma once
// The standard humanoid rig of primitive parts, built in code so scenes and tests can make
// puppets. Eleven muscles below `root`, in this order (Puppet::muscles and the parts array):
//
//   0 Pelvis     box       root muscle, below the root object
//   1 Torso      box       cone joint to the pelvis
//   2 Head       sphere    cone joint to the torso
//   3 UpperArmL  capsule   cone joint to the torso     4 LowerArmL  capsule  hinge (elbow)
//   5 UpperArmR  capsule   cone joint to the torso     6 LowerArmR  capsule  hinge (elbow)
//   7 UpperLegL  capsule   cone joint to the pelvis    8 LowerLegL  capsule  hinge (knee)
//   9 UpperLegR  capsule   cone joint to the pelvis   10 LowerLegR  capsule  hinge (knee)
//
// Each part is a child of its parent muscle's object, so animating a parent carries its
// children. The rig stands on the root's origin (feet at y = 0 of the root), faces the
// root's +z, arms hanging. Every part starts kinematic; a Puppet on the root lists them.
// Left is -x.

#include <array>
#include <vector>

#include "platform/core/layers.h"

namespace rd {

class SceneObject;
class Rigidbody;
class Puppet;

struct HumanoidRigSettings {
  float height = 1.8f;     // world units from the soles to the top of the head, before scale
  float mass = 20;         // kilograms, shared by the parts like a person's
  int layer = -1;          // layer of every part; -1 keeps the root's layer
  float angularDrag = 2;    // for the parts once dead: damping settles a limp body
};

inline constexpr int kHumanoidMuscleCount = 11;

struct HumanoidRig {
  enum Part {
    Pelvis,
    Torso,
    Head,
    UpperArmL,
    LowerArmL,
    UpperArmR,
    LowerArmR,
    UpperLegL,
    LowerLegL,
    UpperLegR,
    LowerLegR,
  };
  Puppet* puppet = nullptr;
  std::array<SceneObject*, kHumanoidMuscleCount> parts{};
  std::array<Rigidbody*, kHumanoidMuscleCount> bodies{};

  SceneObject* part(Part p) const { return parts[static_cast<size_t>(p)]; }
  Rigidbody* body(Part p) const { return bodies[static_cast<size_t>(p)]; }
};

// Builds the rig below `root` and adds a Puppet to it listing the eleven muscles. The parts
// take part at once when `root` is active in a world. The returned pointers live as long
// as the objects.
HumanoidRig BuildHumanoidRig(SceneObject& root, const HumanoidRigSettings& settings = {});

}  // namespace rd

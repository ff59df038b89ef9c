#pragma once
// The blast shared by the breakable props: every piece (a collider on layer
// "PhysicPropsPieces" with a rigid body on its own object) within `radius` of `centre`
// gets an explosion force applied as a velocity change.

#include "platform/core/math.h"

namespace rd {

class World;

inline constexpr float kPropBlastRadius = 5;
inline constexpr float kPropBlastUpwardsModifier = 0.3f;

void BlastPropPieces(World& world, const Vec3& centre, float strength);

}  // namespace rd

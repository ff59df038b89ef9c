#pragma once
// Where the sun's shadow map looks from: an orthographic square around a point of the ground,
// seen along the sun.

#include <glm/mat4x4.hpp>

#include "platform/core/math.h"

namespace rd {

// The light's view and projection: a square of half-side `radius` metres centred on `focus`,
// seen along `sunDirection` from `back` metres behind it, with depths `near` to `far` from
// there. The square's centre is snapped to whole texels of a `mapSize` map in the light's own
// axes, which the sun alone fixes, so that as the focus glides with the camera the square
// moves by whole texels and the edges of still shadows stand still instead of shimmering.
glm::mat4 ShadowViewProj(Vec3 sunDirection, Vec3 focus, float radius, int mapSize, float back, float near,
                         float far);

}  // namespace rd

#pragma once
// The game's look in one place: sky, light, fog and shadow settings the 3D pass uses.
// Colours are display values 0..1.

#include "platform/core/math.h"

namespace rd::gl {

struct Look {
  Vec3 skyZenith{0.36f, 0.62f, 0.93f};
  Vec3 skyHorizon{0.86f, 0.92f, 0.97f};
  Vec3 ambientSky{0.44f, 0.48f, 0.56f};   // hemisphere ambient from above
  Vec3 ambientGround{0.24f, 0.22f, 0.21f};  // and from below
  Vec3 sunColor{0.62f, 0.60f, 0.55f};
  Vec3 sunDirection{-0.45f, -1.0f, 0.35f};  // where the light travels (normalised on use)
  float fogStart = 28;  // metres from the eye
  float fogEnd = 85;
  float shadowRadius = 22;  // half the side of the shadowed square around the focus, metres
  int shadowMapSize = 1024;
};

}  // namespace rd::gl

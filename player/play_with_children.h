#pragma once
// Plays a particle effect together with the effects on the active objects below it, as one
// burst made of several layers.

namespace rd {

class ParticleEffect;

void PlayWithChildren(ParticleEffect& effect);

}  // namespace rd

/*
 * The search starts at the effect's own object, so one loop plays the root effect and its layers
 * alike.
 */
#include "player/play_with_children.h"

#include <vector>

#include "platform/core/scene_object.h"
#include "platform/render/particle_effect.h"

namespace rd {

void PlayWithChildren(ParticleEffect& effect) {
  std::vector<ParticleEffect*> effects;
  effect.object().GetComponentsInChildren(effects);
  for (ParticleEffect* e : effects) e->Play();
}

}  // namespace rd

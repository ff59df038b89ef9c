/*
 * Polls a vision cone every frame and, once the delay has passed, damages the first target listed
 * if it has a living Health.
 */
#include "enemies/damage_player_on_fov.h"

#include <vector>

#include "enemies/field_of_view.h"
#include "levels/required_reference.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_effect.h"
#include "player/health.h"

namespace rd {

namespace {
void PlayWithChildren(ParticleEffect& effect) {
  std::vector<ParticleEffect*> effects;
  effect.object().GetComponentsInChildren(effects);
  for (ParticleEffect* e : effects) e->Play();
}
}  // namespace

void DamagePlayerOnFov::OnFrame() {
  const double now = world().clock().Time();
  // The timer restarts only on real damage: with a delay of 1, a hit at 5.0 allows the next from
  // 6.0, and frames that find nobody cost no waiting.
  if (world().clock().TicksSince(_lastTimeDamage) < Clock::Ticks(_delayDamage)) return;
  FieldOfView& fov = RequireReference(_fov, *this, "_fov");
  if (fov.visibleTargets.empty()) return;
  Rigidbody* t = fov.visibleTargets.front().get();
  if (!t) return;
  Health* health = t->GetComponent<Health>();
  if (!health || health->HP() <= 0) return;
  health->ApplyDamage(_damage);
  if (ParticleEffect* vfx = _damageVFX.get()) PlayWithChildren(*vfx);
  _lastTimeDamage = now;
}

}  // namespace rd

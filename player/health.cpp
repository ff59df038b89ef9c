#include "player/health.h"

#include <algorithm>
#include <limits>

#include "platform/core/scene_object.h"

namespace rd {

void Health::ApplyDamage(float damage) {
  if (_immutable) return;
  _health -= damage;
  if (_health <= 0) OnDie.Raise(object());
  // A death handler may have changed the hit points: read them again.
  _health = std::clamp(_health, 0.0f, std::numeric_limits<float>::max());
  OnHealthChange.Raise(_health);
}

}  // namespace rd

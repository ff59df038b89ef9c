/*
 * Turns a damaging trigger entry into damage on the object's own Health, and breaks the object
 * only when that Health raises OnDie. The subscription is made on activation and dropped on
 * deactivation.
 */
#include "enemies/breakable_target.h"

#include "levels/required_reference.h"
#include "platform/audio/sound_source.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_effect.h"
#include "player/damaging.h"
#include "player/health.h"
#include "player/play_with_children.h"

namespace rd {

void BreakableTarget::OnCreate() { _health = Ref<Health>(GetComponent<Health>()); }

void BreakableTarget::OnActivate() {
  // Without a Health nothing is subscribed, and the lack surfaces only at the first damaging hit,
  // in RequireReference.
  if (_health) dieConnection_ = _health->OnDie.Subscribe([this](SceneObject&) { OnDied(); });
}

void BreakableTarget::OnDeactivate() { dieConnection_.Disconnect(); }

void BreakableTarget::OnTriggerEnter(Collider& other) {
  const Damaging* damaging = DamagingOf(other);
  if (!damaging) return;
  RequireReference(_health, *this, "_health").ApplyDamage(damaging->Damage());
}

void BreakableTarget::OnDied() {
  for (const Ref<Collider>& c : _deactivateCollidersOnDie)
    if (c) c->set_enabled(false);
  for (const Ref<SceneObject>& o : _disableOnDie)
    if (o) o->SetActive(false);
  // Runs after the disabling loop, so an object in both lists ends up active.
  for (const Ref<SceneObject>& o : _enableOnDie)
    if (o) o->SetActive(true);
  if (_breakSFX) _breakSFX->Play();
  if (_breakVFX) PlayWithChildren(*_breakVFX);
}

}  // namespace rd

/*
 * Turns a sling launch and this player's death into animator, physics and ragdoll changes,
 * subscribed from activation to deactivation. OnDied raises the game-wide event before it touches
 * the body and its own event last, so listeners of the two see the player before and after the
 * change.
 */
#include "player/sling_player_provider.h"

#include "levels/required_reference.h"
#include "platform/anim/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"
#include "player/character_ragdoll_data_provider.h"
#include "player/health.h"
#include "player/sling_behaviour.h"

namespace rd {

const int SlingPlayerProvider::Dash = Animator::StringToHash("Dash");

void SlingPlayerProvider::OnActivate() {
  launched_ = SlingBehaviour::OnSlingBegin.Subscribe([this] { RequireReference(_animator, *this, "_animator").SetTrigger(Dash); });
  died_ = RequireReference(_health, *this, "_health").OnDie.Subscribe([this](SceneObject&) { OnDied(); });
}

void SlingPlayerProvider::OnDeactivate() {
  launched_.Disconnect();
  died_.Disconnect();
}

void SlingPlayerProvider::OnDied() {
  OnSlingPlayerDied.Raise();
  Rigidbody& body = RequireReference(_rb, *this, "_rb");
  // SlingBehaviour starts the launch tween on its own _rb, so both components must refer to the
  // same Rigidbody for the tween to be found here.
  Tweens(world()).KillAll(&body);
  body.set_isKinematic(true);
  RequireReference(_collider, *this, "_collider").set_enabled(false);
  RequireReference(_ragdollDataProvider, *this, "_ragdollDataProvider").ActivateRagdoll();
  // This also makes the sling's IsAiming false, as that asks isActiveAndEnabled.
  RequireReference(_slingBehaviour, *this, "_slingBehaviour").set_enabled(false);
  for (const Ref<SceneObject>& o : _disableOnDie)
    if (SceneObject* hidden = o.get()) hidden->SetActive(false);
  OnDeathHandled.Raise();
}

}  // namespace rd

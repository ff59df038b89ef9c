/*
 * Forwards calls to the dash control, the line and the Health, and turns their events into the
 * static signals. OnActivate picks the source of the death notice: the sling provider if the
 * object has one, otherwise the Health. Either way OnDied stops the dash, releases the ragdoll and
 * switches the player's parts off.
 */
#include "player/dash_player_provider.h"

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/character_ragdoll_data_provider.h"
#include "player/dash_behaviour.h"
#include "player/draw_near_object_connection.h"
#include "player/health.h"
#include "player/play_with_children.h"
#include "player/sling_player_provider.h"

namespace rd {

void DashPlayerProvider::OnActivate() {
  dashBeginConnection_ =
      RequireReference(_dashBehaviour, *this, "_dashBehaviour").OnDashBegin.Subscribe([this] { OnDashBegin(); });
  Health& hp = RequireReference(health, *this, "health");
  // Only one source is subscribed: listening to the Health as well would run OnDied twice for a
  // sling player's death.
  if (SlingPlayerProvider* sling = GetComponent<SlingPlayerProvider>()) {
    fronting_sling_ = true;
    dieConnection_ = sling->OnDeathHandled.Subscribe([this] { OnDied(); });
  } else {
    fronting_sling_ = false;
    dieConnection_ = hp.OnDie.Subscribe([this](SceneObject&) { OnDied(); });
  }
}

void DashPlayerProvider::OnDeactivate() {
  // The handlers capture a raw this pointer, and OnActivate subscribes anew, so both connections
  // are cut here.
  dashBeginConnection_.Disconnect();
  dieConnection_.Disconnect();
}

void DashPlayerProvider::Setup() { RequireReference(_dashBehaviour, *this, "_dashBehaviour").Setup(); }

void DashPlayerProvider::EnableDashBehaviour() {
  RequireReference(_dashBehaviour, *this, "_dashBehaviour").SetDashActive(true);
}
void DashPlayerProvider::DisableDashBehaviour() {
  RequireReference(_dashBehaviour, *this, "_dashBehaviour").SetDashActive(false);
}
void DashPlayerProvider::EnableRotationToTarget() {
  RequireReference(_dashBehaviour, *this, "_dashBehaviour").SetRotationActive(true);
}
void DashPlayerProvider::DisableRotationToTarget() {
  RequireReference(_dashBehaviour, *this, "_dashBehaviour").SetRotationActive(false);
}

Tween DashPlayerProvider::DashToPosition(Transform& position) {
  dashTween_ = RequireReference(_dashBehaviour, *this, "_dashBehaviour").DashToPosition(position, nullptr);
  return dashTween_;
}

void DashPlayerProvider::DashToNearestTarget() {
  DashBehaviour& dash = RequireReference(_dashBehaviour, *this, "_dashBehaviour");
  // The dash control checks its cooldown but not its own enabled flag, so the flag is tested here.
  if (dash.enabled()) dash.DashToNearestTarget();
}

void DashPlayerProvider::DisableLines() {
  RequireReference(_connection, *this, "_connection").DisableLines();
}
void DashPlayerProvider::EnableLines() { RequireReference(_connection, *this, "_connection").EnableLines(); }

void DashPlayerProvider::PlayerImmutableFromDamage(bool value) {
  RequireReference(health, *this, "health").SetImmutable(value);
}

// Also runs for dashes without a target, since DashToPosition in the dash control raises the same
// event for both kinds.
void DashPlayerProvider::OnDashBegin() {
  OnPlayerDashed.Raise();
  if (_animator) _animator->SetTrigger(Dash);
}

void DashPlayerProvider::OnDied() {
  if (!fronting_sling_) {
    log::Info("[Died]");
    // Listeners run before the shutdown below, when this method has not yet switched off the
    // collider or the dash control.
    OnPlayerDied.Raise();
  }
  Rigidbody& rb = RequireReference(_rb, *this, "_rb");
  rb.set_collisionDetectionMode(CollisionDetectionMode::Discrete);
  // dashTween_ holds only a dash started through this class's DashToPosition; one at the nearest
  // target is stopped by disabling the dash control below.
  dashTween_.Kill(false);
  // A dash cut short by death does not reach EndDash, which would otherwise make the body
  // kinematic.
  rb.set_isKinematic(true);
  // The player's own collider goes off before the ragdoll parts are released, so they cannot
  // collide with it.
  RequireReference(_collider, *this, "_collider").set_enabled(false);
  RequireReference(_ragdollDataProvider, *this, "_ragdollDataProvider").ActivateRagdoll();
  RequireReference(_dashBehaviour, *this, "_dashBehaviour").set_enabled(false);
  RequireReference(_connection, *this, "_connection").set_enabled(false);
  if (_diedVFXl) PlayWithChildren(*_diedVFXl);
  for (const Ref<SceneObject>& o : _disableOnDie)
    if (o) o->SetActive(false);
}

}  // namespace rd

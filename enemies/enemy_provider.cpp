/*
 * Handles an enemy's hits and death in two linked paths. A damaging trigger entry lowers the
 * Health, then pushes nearby ragdoll bodies and announces the hit; the Health's OnDie leads to the
 * death path, which signals, switches to the ragdoll and drops loot. The death path is connected
 * only while the component is active.
 */
#include "enemies/enemy_provider.h"

#include <vector>

#include "enemies/loot.h"
#include "levels/required_reference.h"
#include "platform/audio/sound_source.h"
#include "platform/core/layers.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/character_ragdoll_data_provider.h"
#include "player/damaging.h"
#include "player/health.h"
#include "player/play_with_children.h"

namespace rd {
namespace {
// One buffer for every blast: it grows to the largest crowd met and is then reused, so a hit
// allocates nothing. The loop over it only sets velocities, which calls nothing back here.
std::vector<Collider*>& BlastHits() {
  static std::vector<Collider*> hits;
  return hits;
}
}  // namespace

void EnemyProvider::OnCreate() { _health = Ref<Health>(GetComponent<Health>()); }

void EnemyProvider::OnActivate() {
  if (_health) dieConnection_ = _health->OnDie.Subscribe([this](SceneObject&) { OnDied(); });
}

void EnemyProvider::OnDeactivate() { dieConnection_.Disconnect(); }

void EnemyProvider::OnTriggerEnter(Collider& other) {
  const Damaging* damaging = DamagingOf(other);
  if (!damaging) return;
  // If Health raises OnDie within this call, OnDied has finished before the blast below, so the
  // ragdoll is already activated when its bodies are searched for.
  RequireReference(_health, *this, "_health").ApplyDamage(damaging->Damage());

  const Vec3 contact = other.ClosestPoint(transform().position());
  // Looked up once for the whole run and shared by all enemies; if the layer does not exist, the
  // blast is skipped but the signal, sound and particles still follow.
  static const std::optional<int> ragdollLayer = LayerTable::Default().Find("EnemyRagdoll");
  if (ragdollLayer) {
    std::vector<Collider*>& hits = BlastHits();
    world().Service<PhysicsWorld>().OverlapSphere(contact, kBlastRadius, MaskOf(*ragdollLayer), hits);
    for (Collider* c : hits)
      if (Rigidbody* rb = c->GetComponent<Rigidbody>())
        rb->AddExplosionForce(kBlastForce, contact, kBlastRadius, kBlastUpwardsModifier, ForceMode::VelocityChange);
  }
  if (OnDashed.HasSubscribers()) OnDashed.Raise();
  if (_dashSFX) _dashSFX->Play();
  if (_dashVFX) PlayWithChildren(*_dashVFX);
}

void EnemyProvider::OnDied() {
  if (OnDie.HasSubscribers()) OnDie.Raise(object());
  if (!killed_) {
    // Set before the raise, so a handler that causes another death of this enemy cannot announce a
    // second kill. Nothing here resets it.
    killed_ = true;
    if (OnKilled.HasSubscribers()) OnKilled.Raise();
  }
  for (const Ref<Collider>& c : _deactivateCollidersOnDie)
    if (c) c->set_enabled(false);
  RequireReference(ragdollDataProvider, *this, "ragdollDataProvider").ActivateRagdoll();
  for (const Ref<SceneObject>& o : _disableOnDie)
    if (o) o->SetActive(false);
  RequireReference(_enemyLoot, *this, "_enemyLoot").DropLoot();
}

}  // namespace rd

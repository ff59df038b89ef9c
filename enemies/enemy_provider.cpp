#include "enemies/enemy_provider.h"

#include <array>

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
// More bodies than one blast reaches in any level (two ragdolls of eleven parts).
constexpr int kBlastCapacity = 64;
}  // namespace

void EnemyProvider::OnCreate() { _health = Ref<Health>(GetComponent<Health>()); }

void EnemyProvider::OnActivate() {
  if (_health) dieConnection_ = _health->OnDie.Subscribe([this](SceneObject&) { OnDied(); });
}

void EnemyProvider::OnDeactivate() { dieConnection_.Disconnect(); }

void EnemyProvider::OnTriggerEnter(Collider& other) {
  const Damaging* damaging = DamagingOf(other);
  if (!damaging) return;
  RequireReference(_health, *this, "_health").ApplyDamage(damaging->Damage());

  const Vec3 contact = other.ClosestPoint(transform().position());
  static const std::optional<int> ragdollLayer = LayerTable::Default().Find("EnemyRagdoll");
  if (ragdollLayer) {
    std::array<Collider*, kBlastCapacity> hits{};
    const int n = world().Service<PhysicsWorld>().OverlapSphereNonAlloc(contact, kBlastRadius, hits.data(),
                                                                        kBlastCapacity, MaskOf(*ragdollLayer));
    for (int i = 0; i < n; ++i)
      if (Rigidbody* rb = hits[static_cast<size_t>(i)]->GetComponent<Rigidbody>())
        rb->AddExplosionForce(kBlastForce, contact, kBlastRadius, kBlastUpwardsModifier, ForceMode::VelocityChange);
  }
  if (OnDashed.HasSubscribers()) OnDashed.Raise();
  if (_dashSFX) _dashSFX->Play();
  if (_dashVFX) PlayWithChildren(*_dashVFX);
}

void EnemyProvider::OnDied() {
  if (OnDie.HasSubscribers()) OnDie.Raise(object());
  for (const Ref<Collider>& c : _deactivateCollidersOnDie)
    if (c) c->set_enabled(false);
  RequireReference(ragdollDataProvider, *this, "ragdollDataProvider").ActivateRagdoll();
  for (const Ref<SceneObject>& o : _disableOnDie)
    if (o) o->SetActive(false);
  RequireReference(_enemyLoot, *this, "_enemyLoot").DropLoot();
}

}  // namespace rd

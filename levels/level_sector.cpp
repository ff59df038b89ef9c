/*
 * Gathers a sector's targets and counts their deaths down to a single completion event. Setup has
 * to run first: it fills the live list that OnEnemyDied shrinks and makes the subscriptions that
 * lead there.
 */
#include "levels/level_sector.h"

#include <algorithm>

#include "enemies/enemy_provider.h"
#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "player/dash_target.h"
#include "player/health.h"

namespace rd {

void LevelSector::Setup() {
  std::vector<DashTarget*> targets;
  object().GetComponentsInChildren(targets);
  _allDashTargets.assign(targets.begin(), targets.end());
  startPoint = Ref<SectorStartPoint>(object().GetComponentInChildren<SectorStartPoint>());
  sectorExit = Ref<SectorExit>(object().GetComponentInChildren<SectorExit>());
  for (DashTarget* t : targets) {
    _liveDashTargets.emplace_back(&t->object());
    // Only targets with an EnemyProvider count as enemies, yet all must die: with three targets,
    // two of them enemies, the sector completes at the third death.
    if (t->GetComponent<EnemyProvider>()) _allEnemies.emplace_back(&t->object());
  }
  for (DashTarget* t : targets) {
    Health* health = t->GetComponent<Health>();
    if (!health) throw MissingReference(MissingReferenceMessage(*t, "Health on the target's object"));
    dieConnections_.push_back(health->OnDie.Subscribe([this](SceneObject& o) { OnEnemyDied(o); }));
  }
}

void LevelSector::DisableAllEnemies() {
  // This loop leaves the live list and completed_ untouched, so switching a sector off here does
  // not mark it completed.
  for (const Ref<DashTarget>& t : _allDashTargets)
    if (t) t->object().SetActive(false);
}

void LevelSector::OnEnemyDied(SceneObject& dead) {
  const auto it = std::find(_liveDashTargets.begin(), _liveDashTargets.end(), Ref<SceneObject>(&dead));
  if (it != _liveDashTargets.end()) {
    _liveDashTargets.erase(it);
    OnSectorEnemyDied.Raise();
  }
  // Once only: a dead target dying again must not complete the sector a second time.
  if (_liveDashTargets.empty() && !completed_) {
    // Set before raising, so a listener that leads back here cannot raise completion again.
    completed_ = true;
    OnSectorComplete.Raise(*this);
  }
}

}  // namespace rd

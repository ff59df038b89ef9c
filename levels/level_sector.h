#pragma once
// One sector of a level: its targets (every active DashTarget below it, each with a Health),
// its start point and its exit. It counts the live targets and announces when none is left.
//
// A sector announces its completion once: a dead target dying again (a Health at zero dies
// on every damage) removes nothing and completes nothing. A sector without targets never
// completes by itself. Setup runs once per loaded scene.

#include <vector>

#include "levels/sector_exit.h"
#include "levels/sector_start_point.h"
#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class DashTarget;
class SceneObject;

class LevelSector : public Behaviour {
 public:
  // One of this sector's live targets died.
  Event<> OnSectorEnemyDied;
  // No live target is left; raised once.
  Event<LevelSector&> OnSectorComplete;
  Ref<SectorStartPoint> startPoint;
  Ref<SectorExit> sectorExit;

  template <class F>
  static void Describe(F&) {}

  // Collects the targets, start point and exit, and subscribes to the targets' deaths.
  // A target without a Health is a scene error: throws MissingReference.
  void Setup();
  // Deactivates the object of every target of the sector.
  void DisableAllEnemies();
  // The death handler of the targets' Health.
  void OnEnemyDied(SceneObject& object);

  int DashTargetCount() const { return static_cast<int>(_allDashTargets.size()); }
  int EnemiesCount() const { return static_cast<int>(_allEnemies.size()); }
  const std::vector<Ref<DashTarget>>& allDashTargets() const { return _allDashTargets; }
  const std::vector<Ref<SceneObject>>& liveDashTargets() const { return _liveDashTargets; }
  bool completed() const { return completed_; }

 private:
  std::vector<Ref<DashTarget>> _allDashTargets;
  std::vector<Ref<SceneObject>> _liveDashTargets;
  std::vector<Ref<SceneObject>> _allEnemies;
  std::vector<Connection> dieConnections_;
  bool completed_ = false;
};

}  // namespace rd

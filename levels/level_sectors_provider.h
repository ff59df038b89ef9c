#pragma once
// The sectors of a level scene (every active LevelSector below this object, in hierarchy
// order) and the ordered list of those still to be played; its first one is the current
// sector. Raises OnSectorComplete while sectors remain and OnLevelComplete at the last one.
// The completion of a sector that is no longer in the active list (skipped at set-up, or
// completed already) is ignored.

#include <vector>

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class LevelSector;
class SaveData;

class LevelSectorsProvider : public Behaviour {
 public:
  Event<> OnLevelComplete;
  // The completed sector, then the sector that is now current.
  Event<LevelSector&, LevelSector&> OnSectorComplete;

  template <class F>
  static void Describe(F&) {}

  // Sets up every sector; the first LevelCompletedStep of them are emptied (targets
  // deactivated) and skipped. Runs once per loaded scene.
  void SetupSectors(SaveData& saveData);

  // The first sector still to be played; asking with none left is a programming mistake
  // (asserts; throws std::logic_error where asserts are off).
  LevelSector& CurrentSector() const;
  int LevelSectorsCount() const { return static_cast<int>(_levelSectors.size()); }
  int ActiveSectorsCount() const { return static_cast<int>(_activeSectors.size()); }
  int CompleteSectorCount() const { return LevelSectorsCount() - ActiveSectorsCount(); }
  const std::vector<Ref<LevelSector>>& levelSectors() const { return _levelSectors; }
  const std::vector<Ref<LevelSector>>& activeSectors() const { return _activeSectors; }

 private:
  void OnSectorCompleted(LevelSector& sector);

  std::vector<Ref<LevelSector>> _levelSectors;
  std::vector<Ref<LevelSector>> _activeSectors;
  std::vector<Connection> sectorConnections_;
};

}  // namespace rd

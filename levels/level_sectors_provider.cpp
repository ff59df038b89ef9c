/*
 * Splits a level's sectors into finished and still to play, using the saved step, and turns each
 * sector's completion into either a sector or a level event. SetupSectors has to run before
 * CurrentSector or the counts mean anything.
 */
#include "levels/level_sectors_provider.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "levels/level_sector.h"
#include "levels/save_data.h"
#include "platform/core/scene_object.h"

namespace rd {

void LevelSectorsProvider::SetupSectors(SaveData& saveData) {
  std::vector<LevelSector*> sectors;
  object().GetComponentsInChildren(sectors);
  _levelSectors.assign(sectors.begin(), sectors.end());
  int skipped = 0;
  for (LevelSector* sector : sectors) {
    // Setup comes first because DisableAllEnemies walks the target list it fills.
    sector->Setup();
    // With five sectors and a step of 2, the first two are emptied and three stay active; a step
    // of 5 or more leaves none active.
    if (skipped < saveData.saveDataWrapper.LevelCompletedStep) {
      sector->DisableAllEnemies();
      ++skipped;
    } else {
      _activeSectors.emplace_back(sector);
    }
  }
  for (LevelSector* sector : sectors)
    sectorConnections_.push_back(sector->OnSectorComplete.Subscribe([this](LevelSector& s) { OnSectorCompleted(s); }));
}

LevelSector& LevelSectorsProvider::CurrentSector() const {
  assert(!_activeSectors.empty() && "CurrentSector asked for when every sector is complete");
  // Release builds too: never a reference into an empty list.
  if (_activeSectors.empty() || !_activeSectors.front())
    throw std::logic_error("CurrentSector asked for when every sector is complete");
  return *_activeSectors.front();
}

void LevelSectorsProvider::OnSectorCompleted(LevelSector& sector) {
  const auto it = std::find(_activeSectors.begin(), _activeSectors.end(), Ref<LevelSector>(&sector));
  // A sector no longer in play (skipped, or completed already) must not complete the level.
  if (it == _activeSectors.end()) return;
  // Erased before raising, so listeners already see the new current sector and the reduced count.
  _activeSectors.erase(it);
  if (!_activeSectors.empty())
    OnSectorComplete.Raise(sector, *_activeSectors.front());
  else
    OnLevelComplete.Raise();
}

}  // namespace rd

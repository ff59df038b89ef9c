/*
 * Ties the game flow to the sectors of the level scene that is loaded now. Setup has to run after
 * each level load and before Step, because it stores the reference Step counts from; Level needs
 * only the saved record.
 */
#include "levels/level_provider.h"

#include "levels/level_sectors_provider.h"
#include "levels/required_reference.h"
#include "platform/core/world.h"

namespace rd {

void LevelProvider::Setup() {
  rd::LevelSectorsProvider* sectors = world().FindObjectOfType<rd::LevelSectorsProvider>();
  if (!sectors) throw MissingReference(MissingReferenceMessage(*this, "the loaded scenes hold no LevelSectorsProvider; _levelSectorsProvider"));
  _levelSectorsProvider = Ref<rd::LevelSectorsProvider>(sectors);
  sectors->SetupSectors(RequireReference(_saveData, *this, "_saveData"));
}

int LevelProvider::Level() const { return RequireReference(_saveData, *this, "_saveData").saveDataWrapper.Level; }

// With two sectors completed this gives 3; once all n are completed it gives n + 1.
int LevelProvider::Step() const {
  const rd::LevelSectorsProvider& sectors = RequireReference(_levelSectorsProvider, *this, "_levelSectorsProvider");
  return sectors.CompleteSectorCount() + 1;
}

}  // namespace rd

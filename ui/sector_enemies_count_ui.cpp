#include "ui/sector_enemies_count_ui.h"

#include <string>

#include "enemies/enemy_provider.h"
#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/player_transporter.h"
#include "levels/required_reference.h"
#include "platform/ui/text.h"

namespace rd {

void SectorEnemiesCountUI::SetSectorEnemiesCount(int32_t value) {
  _sectorEnemiesCount = value;
  RequireReference(_liveEnemiesCountText, *this, "_liveEnemiesCountText").text =
      std::to_string(value) + "/" + std::to_string(_enemiesOnSector);
}

void SectorEnemiesCountUI::Reset() {
  _enemiesOnSector = RequireReference(Ref<LevelSectorsProvider>(RequireReference(_levelProvider, *this, "_levelProvider").LevelSectorsProvider()),
                                     *this, "_levelProvider's sectors")
                        .CurrentSector()
                        .EnemiesCount();
  SetSectorEnemiesCount(0);
}

void SectorEnemiesCountUI::OnActivate() {
  Reset();
  dashed_ = EnemyProvider::OnDashed.Subscribe([this] { SetSectorEnemiesCount(_sectorEnemiesCount + 1); });
  faded_in_ = RequireReference(_playerTransporter, *this, "_playerTransporter").OnTransitionFadeIn.Subscribe([this] { Reset(); });
}

void SectorEnemiesCountUI::OnDeactivate() {
  dashed_.Disconnect();
  faded_in_.Disconnect();
}

}  // namespace rd

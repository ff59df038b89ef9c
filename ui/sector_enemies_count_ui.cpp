/*
 * Shows dead and total enemies of one sector as text and optional icons. Reset picks the
 * provider's current sector and its total; each dash hit then recounts the dead in that remembered
 * sector rather than adding one. The fade-in event calls Reset again, and both subscriptions last
 * only while the component is active.
 */
#include "ui/sector_enemies_count_ui.h"

#include <string>

#include "enemies/enemy_provider.h"
#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/player_transporter.h"
#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/ui/icon_row.h"
#include "platform/ui/text.h"
#include "player/dash_target.h"
#include "player/health.h"

namespace rd {

void SectorEnemiesCountUI::SetSectorEnemiesCount(int32_t value) {
  _sectorEnemiesCount = value;
  // With 2 dead of 5 the text reads "2/5" and the row has 5 icons, 2 lit.
  RequireReference(_liveEnemiesCountText, *this, "_liveEnemiesCountText").text =
      std::to_string(value) + "/" + std::to_string(_enemiesOnSector);
  if (IconRow* icons = _icons.get()) {
    icons->count = _enemiesOnSector;
    icons->lit = value;
  }
}

void SectorEnemiesCountUI::Reset() {
  LevelSector& sector = RequireReference(Ref<LevelSectorsProvider>(RequireReference(_levelProvider, *this, "_levelProvider").LevelSectorsProvider()),
                                         *this, "_levelProvider's sectors")
                            .CurrentSector();
  // Sector and total are stored first, because the count and the text below read them.
  shownSector_ = &sector;
  _enemiesOnSector = sector.EnemiesCount();
  SetSectorEnemiesCount(DeadEnemiesOfShownSector());
}

int32_t SectorEnemiesCountUI::DeadEnemiesOfShownSector() const {
  const LevelSector* sector = shownSector_.get();
  // With the sector gone, the last count is returned, so the display stays as it was.
  if (!sector) return _sectorEnemiesCount;
  int32_t dead = 0;
  for (const Ref<DashTarget>& target : sector->allDashTargets()) {
    // Dash targets that are not enemies are skipped, as are references that no longer resolve.
    if (!target || !target->GetComponent<EnemyProvider>()) continue;
    if (const Health* health = target->GetComponent<Health>(); health && health->HP() <= 0) ++dead;
  }
  return dead;
}

void SectorEnemiesCountUI::OnActivate() {
  Reset();
  dashed_ = EnemyProvider::OnDashed.Subscribe([this] { SetSectorEnemiesCount(DeadEnemiesOfShownSector()); });
  faded_in_ = RequireReference(_playerTransporter, *this, "_playerTransporter").OnTransitionFadeIn.Subscribe([this] { Reset(); });
}

void SectorEnemiesCountUI::OnDeactivate() {
  dashed_.Disconnect();
  faded_in_.Disconnect();
}

}  // namespace rd

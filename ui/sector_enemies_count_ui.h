#pragma once
// "struck/total" of the current sector on the play panel: at every launch hit
// (EnemyProvider::OnDashed) it shows how many of the sector's enemies are dead, so each enemy
// counts once: a sturdy enemy's first hit, a second hit on a dead one, or a kill in another
// sector never pushes the count past the sector's enemies. It keeps the sector it shows until
// the screen is black during a sector transition (the last kill already made the next sector
// current) and then starts again with the next sector's enemies (none of them dead, as a
// rule). It reads the current sector when it becomes active, so its panel opens after the
// sectors are set up. With an icon row set, the row shows the same count, one icon per enemy
// of the sector, the struck ones lit.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class LevelProvider;
class LevelSector;
class IconRow;
class PlayerTransporter;
class Text;

class SectorEnemiesCountUI : public Behaviour {
 public:
  Ref<Text> _liveEnemiesCountText;
  Ref<LevelProvider> _levelProvider;
  Ref<PlayerTransporter> _playerTransporter;
  int32_t _enemiesOnSector = 0;
  int32_t _sectorEnemiesCount = 0;
  Ref<IconRow> _icons;  // optional

  template <class F>
  static void Describe(F& f) {
    f.Field("_liveEnemiesCountText", &SectorEnemiesCountUI::_liveEnemiesCountText);
    f.Field("_levelProvider", &SectorEnemiesCountUI::_levelProvider);
    f.Field("_playerTransporter", &SectorEnemiesCountUI::_playerTransporter);
    f.Field("_icons", &SectorEnemiesCountUI::_icons);
  }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void SetSectorEnemiesCount(int32_t value);
  void Reset();
  int32_t DeadEnemiesOfShownSector() const;

  Ref<LevelSector> shownSector_;
  Connection dashed_;
  Connection faded_in_;
};

}  // namespace rd

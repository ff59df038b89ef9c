#pragma once
// "struck/total" of the current sector on the play panel: counts every launch hit
// (EnemyProvider::OnDashed, a second hit on one enemy too) and starts again at 0 with the
// next sector's enemy count while the screen is black during a sector transition. It reads
// the current sector when it becomes active, so its panel opens after the sectors are set up.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class LevelProvider;
class PlayerTransporter;
class Text;

class SectorEnemiesCountUI : public Behaviour {
 public:
  Ref<Text> _liveEnemiesCountText;
  Ref<LevelProvider> _levelProvider;
  Ref<PlayerTransporter> _playerTransporter;
  int32_t _enemiesOnSector = 0;
  int32_t _sectorEnemiesCount = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("_liveEnemiesCountText", &SectorEnemiesCountUI::_liveEnemiesCountText);
    f.Field("_levelProvider", &SectorEnemiesCountUI::_levelProvider);
    f.Field("_playerTransporter", &SectorEnemiesCountUI::_playerTransporter);
  }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void SetSectorEnemiesCount(int32_t value);
  void Reset();

  Connection dashed_;
  Connection faded_in_;
};

}  // namespace rd

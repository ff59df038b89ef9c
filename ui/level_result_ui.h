#pragma once
// The money and kills of the finished level on a result panel, as they were when the panel
// opened; later changes are not followed. With `_countUpSeconds` set the money counts up from
// 0 to that value over as many seconds of real time (the panel opens in slow motion too).

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

class PlayerCurrency;
class PlayerKillsRecorder;
class Text;

class LevelResultUI : public Behaviour {
 public:
  Ref<PlayerCurrency> _playerCurrency;
  Ref<PlayerKillsRecorder> _playerKills;
  Ref<Text> _killsCountText;
  Ref<Text> _currencyCountText;
  float _countUpSeconds = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("_playerCurrency", &LevelResultUI::_playerCurrency);
    f.Field("_playerKills", &LevelResultUI::_playerKills);
    f.Field("_killsCountText", &LevelResultUI::_killsCountText);
    f.Field("_currencyCountText", &LevelResultUI::_currencyCountText);
    f.Field(Within("_countUpSeconds", 0, 60), &LevelResultUI::_countUpSeconds);
  }

  void OnActivate() override;

 private:
  int32_t shownCurrency_ = 0;
};

}  // namespace rd

#pragma once
// The money and kills of the finished level on a result panel, as they were when the panel
// opened; later changes are not followed.

#include "platform/core/component.h"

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

  template <class F>
  static void Describe(F& f) {
    f.Field("_playerCurrency", &LevelResultUI::_playerCurrency);
    f.Field("_playerKills", &LevelResultUI::_playerKills);
    f.Field("_killsCountText", &LevelResultUI::_killsCountText);
    f.Field("_currencyCountText", &LevelResultUI::_currencyCountText);
  }

  void OnActivate() override;
};

}  // namespace rd

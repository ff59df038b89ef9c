#pragma once
// The money earned in the level being played, on the play panel: each new total rolls the
// shown number up over half a second of real time (slow motion does not stretch it). Starts
// at 0 each time the panel opens. A new roll does not stop one still running.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class PlayerCurrency;
class Text;

class CurrencyListenerUI : public Behaviour {
 public:
  Ref<PlayerCurrency> _playerCurrency;
  Ref<Text> _currencyAmountText;
  int32_t _currencyAmountValue = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("_playerCurrency", &CurrencyListenerUI::_playerCurrency);
    f.Field("_currencyAmountText", &CurrencyListenerUI::_currencyAmountText);
  }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void OnAddRoundCurrency(int total);
  Connection added_;
};

}  // namespace rd

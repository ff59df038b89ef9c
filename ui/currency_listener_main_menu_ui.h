#pragma once
// The saved money total in the main menu: listens to the saved record for its whole life
// (also while its panel is hidden) and rolls the shown number to the saved Currency over one
// second of game time after every save and load, from 0 when the game starts.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class SaveData;
class Text;

class CurrencyListenerMainMenuUI : public Behaviour {
 public:
  Ref<Text> _currencyAmountText;
  Ref<SaveData> _saveData;
  int32_t _currencyAmountValue = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("_currencyAmountText", &CurrencyListenerMainMenuUI::_currencyAmountText);
    f.Field("_saveData", &CurrencyListenerMainMenuUI::_saveData);
  }

  void OnCreate() override;
  void OnDestroyed() override;

 private:
  void Refresh();
  Connection updated_;
};

}  // namespace rd

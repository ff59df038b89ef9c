#pragma once
// The money earned in the current round (one attempt at a level), added to the saved money
// when the round is over.

#include "levels/save_data.h"
#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class PlayerCurrency : public Behaviour {
 public:
  // The round total after each addition.
  Event<int> OnAddRoundCurrency;

  template <class F>
  static void Describe(F& f) {
    f.Field("_saveData", &PlayerCurrency::_saveData);
  }

  void ApplyToRoundCurrency(int amount);
  // Adds the round's money to the saved Currency, saves the record (also with nothing
  // earned) and starts the round at 0, without an event.
  void AddRoundCurrencyToSummary();
  int EarnedRoundCurrency() const { return earnedRoundCurrency_; }

 private:
  Ref<SaveData> _saveData;
  int earnedRoundCurrency_ = 0;
};

}  // namespace rd

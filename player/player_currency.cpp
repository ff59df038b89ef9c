#include "player/player_currency.h"

#include "levels/required_reference.h"

namespace rd {

void PlayerCurrency::ApplyToRoundCurrency(int amount) {
  earnedRoundCurrency_ += amount;
  OnAddRoundCurrency.Raise(earnedRoundCurrency_);
}

void PlayerCurrency::AddRoundCurrencyToSummary() {
  SaveData& save = RequireReference(_saveData, *this, "_saveData");
  save.saveDataWrapper.Currency += earnedRoundCurrency_;
  save.Save();
  earnedRoundCurrency_ = 0;
}

}  // namespace rd

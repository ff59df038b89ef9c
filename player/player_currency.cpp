#include "player/player_currency.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "levels/required_reference.h"

namespace rd {
namespace {

// Money never wraps: a sum past the int range stays at its end, so a long run of wins can
// never turn the saved fortune into a debt.
int SaturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void PlayerCurrency::ApplyToRoundCurrency(int amount) {
  earnedRoundCurrency_ = SaturatingAdd(earnedRoundCurrency_, amount);
  OnAddRoundCurrency.Raise(earnedRoundCurrency_);
}

void PlayerCurrency::AddRoundCurrencyToSummary() {
  SaveData& save = RequireReference(_saveData, *this, "_saveData");
  save.saveDataWrapper.Currency = SaturatingAdd(save.saveDataWrapper.Currency, earnedRoundCurrency_);
  save.Save();
  earnedRoundCurrency_ = 0;
}

}  // namespace rd

/*
 * While active, it turns each round-money signal into a roll of the label; activation sets number
 * and label back to zero.
 */
#include "ui/currency_listener_ui.h"

#include <string>

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "player/player_currency.h"
#include "ui/counter_roll.h"

namespace rd {

void CurrencyListenerUI::OnActivate() {
  if (auto* rect = GetComponent<RectTransform>()) LayoutRebuilder::MarkForRebuild(*rect);
  added_ = RequireReference(_playerCurrency, *this, "_playerCurrency")
               .OnAddRoundCurrency.Subscribe([this](int total) { OnAddRoundCurrency(total); });
  // Zeroed together with the label, as the next roll starts from this number.
  _currencyAmountValue = 0;
  RequireReference(_currencyAmountText, *this, "_currencyAmountText").text = std::to_string(_currencyAmountValue);
}

void CurrencyListenerUI::OnDeactivate() { added_.Disconnect(); }

void CurrencyListenerUI::OnAddRoundCurrency(int total) {
  // The signal's value is used as the end, not as an increment: from 10, a signal of 25 rolls to
  // 25.
  RollCounter(*this, _currencyAmountValue, RequireReference(_currencyAmountText, *this, "_currencyAmountText"), total,
              0.5f, /*unscaled=*/true);
}

}  // namespace rd

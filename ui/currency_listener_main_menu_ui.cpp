/*
 * Each update of the saved record starts a roll towards the Currency it then holds.
 */
#include "ui/currency_listener_main_menu_ui.h"

#include "levels/required_reference.h"
#include "levels/save_data.h"
#include "platform/ui/text.h"
#include "ui/counter_roll.h"

namespace rd {

void CurrencyListenerMainMenuUI::OnCreate() {
  updated_ = RequireReference(_saveData, *this, "_saveData").SaveDataUpdate.Subscribe([this](SaveData&) { Refresh(); });
  // Without this the label would wait for the first update.
  Refresh();
}

void CurrencyListenerMainMenuUI::OnDestroyed() { updated_.Disconnect(); }

void CurrencyListenerMainMenuUI::Refresh() {
  const int32_t saved = RequireReference(_saveData, *this, "_saveData").saveDataWrapper.Currency;
  // The roll starts from the number now held, even one reached midway through an earlier roll.
  RollCounter(*this, _currencyAmountValue, RequireReference(_currencyAmountText, *this, "_currencyAmountText"), saved,
              1.0f, /*unscaled=*/false);
}

}  // namespace rd

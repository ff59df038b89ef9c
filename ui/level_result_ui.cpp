#include "ui/level_result_ui.h"

#include <string>

#include "levels/required_reference.h"
#include "platform/ui/text.h"
#include "player/player_currency.h"
#include "player/player_kills_recorder.h"

namespace rd {

void LevelResultUI::OnActivate() {
  RequireReference(_currencyCountText, *this, "_currencyCountText").text =
      std::to_string(RequireReference(_playerCurrency, *this, "_playerCurrency").EarnedRoundCurrency());
  RequireReference(_killsCountText, *this, "_killsCountText").text =
      std::to_string(RequireReference(_playerKills, *this, "_playerKills").Kills());
}

}  // namespace rd

/*
 * Fills a result panel's two texts each time it is activated. The money either rolls up from 0 or,
 * with no duration or nothing earned, is written at once; the kills are always written at once.
 */
#include "ui/level_result_ui.h"

#include <string>

#include "levels/required_reference.h"
#include "platform/ui/text.h"
#include "player/player_currency.h"
#include "player/player_kills_recorder.h"
#include "ui/counter_roll.h"
#include "platform/core/world.h"
#include "platform/tween/tween_system.h"

namespace rd {

void LevelResultUI::OnActivate() {
  Text& money = RequireReference(_currencyCountText, *this, "_currencyCountText");
  const int earned = RequireReference(_playerCurrency, *this, "_playerCurrency").EarnedRoundCurrency();
  if (_countUpSeconds > 0 && earned > 0) {
    // Ends this component's running tweens before the counter restarts, so an earlier roll cannot
    // compete for the same text.
    Tweens(world()).KillAll(static_cast<const Object*>(this));
    shownCurrency_ = 0;
    money.text = "0";
    RollCounter(*this, shownCurrency_, money, earned, _countUpSeconds, /*unscaled=*/true);
  } else {
    money.text = std::to_string(earned);
  }
  RequireReference(_killsCountText, *this, "_killsCountText").text =
      std::to_string(RequireReference(_playerKills, *this, "_playerKills").Kills());
}

}  // namespace rd

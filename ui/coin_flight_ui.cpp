/*
 * Activation takes one snapshot of the saved total and the round's money; every frame then works
 * out each coin's place from a single elapsed time. Coins keep no progress of their own, so a long
 * frame simply lands several at once, and the number landed decides the total shown.
 */
#include "ui/coin_flight_ui.h"

#include <algorithm>
#include <string>

#include "levels/required_reference.h"
#include "levels/save_data.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "player/player_currency.h"

namespace rd {

bool CoinFlightUI::done() const { return earned_ <= 0 || landed_ >= static_cast<int32_t>(_coins.size()); }

void CoinFlightUI::ShowTotal(int32_t total) {
  if (total == shownTotal_) return;
  shownTotal_ = total;
  RequireReference(_totalText, *this, "_totalText").text = std::to_string(total);
}

void CoinFlightUI::OnActivate() {
  time_ = 0;
  landed_ = 0;
  // No ordinary total equals -1, so the first ShowTotal writes the label.
  shownTotal_ = -1;
  savedTotal_ = RequireReference(_saveData, *this, "_saveData").saveDataWrapper.Currency;
  earned_ = RequireReference(_playerCurrency, *this, "_playerCurrency").EarnedRoundCurrency();
  for (const Ref<RectTransform>& coin : _coins)
    if (coin) coin->object().SetActive(false);
  // With nothing to fly the final sum stands at once: 100 saved and 30 earned without coins show
  // 130. A negative amount counts as 0.
  ShowTotal(_coins.empty() || earned_ <= 0 ? savedTotal_ + std::max(earned_, 0) : savedTotal_);
}

void CoinFlightUI::OnFrame() {
  if (done()) return;
  time_ += world().clock().realStep;
  const Vec2 from = RequireReference(_from, *this, "_from").ScreenRect().center();
  const Vec2 to = RequireReference(_to, *this, "_to").ScreenRect().center();
  // The arc bows up and to the side, as a coin tossed at the counter.
  const Vec2 bend = (from + to) * 0.5f + Vec2(-0.25f * (to.y - from.y), 0.35f * std::abs(to.x - from.x) + 80);
  const auto n = static_cast<int32_t>(_coins.size());
  int32_t landed = 0;
  for (int32_t i = 0; i < n; ++i) {
    RectTransform* coin = _coins[static_cast<size_t>(i)].get();
    // With the default timings coin 2 leaves at 0.9 + 2 * 0.08 = 1.06 s and lands at 1.61 s.
    const float t = (time_ - _delay - static_cast<float>(i) * _stagger) / _flightSeconds;
    // Counted before the null check, so an empty slot still lands and done() can come true.
    if (t >= 1) ++landed;
    if (!coin) continue;
    const bool flying = t >= 0 && t < 1;
    if (coin->object().activeSelf() != flying) coin->object().SetActive(flying);
    if (!flying) continue;
    const float e = t * t * (3 - 2 * t);
    // A quadratic curve with the bend as control point; at e = 0.5 the weights are 1/4, 1/2 and
    // 1/4.
    const Vec2 p = (1 - e) * (1 - e) * from + 2 * (1 - e) * e * bend + e * e * to;
    const RectTransform* parent = coin->ParentRect();
    const Vec2 origin = parent ? parent->ScreenRect().min : Vec2(0);
    coin->anchorMin = coin->anchorMax = Vec2(0);
    coin->anchoredPosition = p - origin;
  }
  // Ten earned over three coins adds 3, 6, then 10.
  if (landed != landed_) {
    landed_ = landed;
    // Each landing coin carries its share; the last one brings the exact total.
    const auto share = static_cast<int32_t>(static_cast<int64_t>(earned_) * landed_ / n);
    ShowTotal(savedTotal_ + share);
  }
}

}  // namespace rd

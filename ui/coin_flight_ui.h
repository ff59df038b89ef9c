#pragma once
// Coins that fly from the round's money to the saved total when the win panel opens, the
// total counting up as they land. The total shown is the saved one plus the round's money:
// what the record will hold once the player goes on (the money is added when the next level
// is started).
//
// `_coins` are coin images below the panel (their rects anchored at the parent's lower left
// corner, placed through their anchored position). When the panel opens they hide; after
// `_delay` seconds the first one leaves `_from`, the others follow every `_stagger` seconds,
// each one flies to `_to` in an arc over `_flightSeconds` and hides on landing. All of it runs
// on real time, slow motion or not. With no money earned nothing flies and the total stands.
// The label is rewritten only when a coin lands.

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"

namespace rd {

class PlayerCurrency;
class RectTransform;
class SaveData;
class Text;

class CoinFlightUI : public Behaviour {
 public:
  Ref<PlayerCurrency> _playerCurrency;
  Ref<SaveData> _saveData;
  Ref<RectTransform> _from;
  Ref<RectTransform> _to;
  Ref<Text> _totalText;
  std::vector<Ref<RectTransform>> _coins;
  float _delay = 0.9f;
  float _stagger = 0.08f;
  float _flightSeconds = 0.55f;

  template <class F>
  static void Describe(F& f) {
    f.Field("_playerCurrency", &CoinFlightUI::_playerCurrency);
    f.Field("_saveData", &CoinFlightUI::_saveData);
    f.Field("_from", &CoinFlightUI::_from);
    f.Field("_to", &CoinFlightUI::_to);
    f.Field("_totalText", &CoinFlightUI::_totalText);
    f.Field("_coins", &CoinFlightUI::_coins);
    f.Field(Within("_delay", 0, 60), &CoinFlightUI::_delay);
    f.Field(Within("_stagger", 0, 60), &CoinFlightUI::_stagger);
    f.Field(Within("_flightSeconds", 0.01, 60), &CoinFlightUI::_flightSeconds);
  }

  void OnActivate() override;
  void OnFrame() override;

  int32_t shownTotal() const { return shownTotal_; }
  int32_t landed() const { return landed_; }
  // True once every coin has landed (at once when nothing was earned).
  bool done() const;

 private:
  void ShowTotal(int32_t total);

  float time_ = 0;
  int32_t savedTotal_ = 0;
  int32_t earned_ = 0;
  int32_t landed_ = 0;
  int32_t shownTotal_ = -1;
};

}  // namespace rd

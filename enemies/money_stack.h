#pragma once
// A money stack thrown by a dead enemy. Its money counts the moment it becomes active (it
// announces its value game-wide); the rest is a show: it tumbles, then flies to the player
// while shrinking to nothing, and is destroyed. Without a placed player it is destroyed
// before its first frame.

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"
#include "platform/tween/ease.h"

namespace rd {

class Rigidbody;

class MoneyStack : public Behaviour {
 public:
  // Game-wide: a stack worth that much came into play.
  inline static Event<int> OnMoneyStackAppend;
  // Game-wide: a stack ended its flight in the player (its pickup sound).
  inline static Event<> OnMoneyStackCollected;
  Ref<Rigidbody> rb;
  int value = 1;

  template <class F>
  static void Describe(F& f) {
    f.Field("rb", &MoneyStack::rb);
    f.Field(Within("value", 0, 1e6), &MoneyStack::value);
    f.Field("_attractMoveEase", &MoneyStack::_attractMoveEase);
    f.Field("_attractScaleEase", &MoneyStack::_attractScaleEase);
    f.Field(Within("_attractDelay", 0, 60), &MoneyStack::_attractDelay);
    f.Field(Within("_attractDuration", 0, 60), &MoneyStack::_attractDuration);
  }

  void OnActivate() override;
  void OnFirstFrame() override;

 private:
  static Task<void> AttractMonetAfterDelay(MoneyStack* self);

  Ease _attractMoveEase = Ease::InOutCubic;
  Ease _attractScaleEase = Ease::InOutCubic;
  float _attractDelay = 0.5f;
  float _attractDuration = 1;
};

}  // namespace rd

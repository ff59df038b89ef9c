#pragma once
// The combo counter: every launch hit adds one and restarts a timer whose bar drains over
// `_resetComboTime` seconds of game time; when it runs out the count, the bar and the text
// go away until the next hit. With `_popScale` above 1 every hit pops the count's object: it
// jumps to that scale and settles back to 1.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"
#include "platform/tween/tween.h"

namespace rd {

class Slider;
class Text;

class ComboUI : public Behaviour {
 public:
  Ref<Slider> _timerSlider;
  Ref<Text> _comboText;
  float _resetComboTime = 0;
  int32_t _combo = 0;
  float _timer = 0;
  float _popScale = 1;

  template <class F>
  static void Describe(F& f) {
    f.Field("_timerSlider", &ComboUI::_timerSlider);
    f.Field("_comboText", &ComboUI::_comboText);
    f.Field(Within("_resetComboTime", 0, 3600), &ComboUI::_resetComboTime);
    f.Field(Within("_popScale", 1, 10), &ComboUI::_popScale);
  }

  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  void OnDashed();
  Connection dashed_;
  Tween pop_;
};

}  // namespace rd

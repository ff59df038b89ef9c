#pragma once
// One level badge of the progress bar: lit (complete colour) or in progress.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/image.h"

namespace rd {

class LevelIndexUI : public Behaviour {
 public:
  Ref<Image> _imageFill;
  Color _completeColor;
  Color _inProgressColor;

  template <class F>
  static void Describe(F& f) {
    f.Field("_imageFill", &LevelIndexUI::_imageFill);
    f.Field("_completeColor", &LevelIndexUI::_completeColor);
    f.Field("_inProgressColor", &LevelIndexUI::_inProgressColor);
  }

  void Activate();
  void Deactivate();
};

}  // namespace rd

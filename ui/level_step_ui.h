#pragma once
// One marker of the level progress bar, between two sectors; lit when the sector before it is
// cleared.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace rd {

class LevelStepUI : public Behaviour {
 public:
  Ref<RectTransform> _rectTransform;
  Ref<Image> _background;
  Ref<Image> _fillImage;
  Color _completeColor{1, 0.92156863f, 0.015686275f, 1};

  template <class F>
  static void Describe(F& f) {
    f.Field("_rectTransform", &LevelStepUI::_rectTransform);
    f.Field("_background", &LevelStepUI::_background);
    f.Field("_fillImage", &LevelStepUI::_fillImage);
    f.Field("_completeColor", &LevelStepUI::_completeColor);
  }

  RectTransform* rectTransform() const { return _rectTransform.get(); }

  // Paints the background in the complete colour and hides the fill.
  void StepComplete();
};

}  // namespace rd

#pragma once
// A slider drawn in the world, for the bars that float over characters (the screen's UI
// draws sliders only on canvases). The fill object is authored at full width; its width then
// follows the slider's normalised value with its left end held where it was, so a bar
// empties towards the left like the screen's bars.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/events/event.h"

namespace rd {

class SceneObject;
class Slider;

class HealthBarFill : public Behaviour {
 public:
  Ref<Slider> _slider;
  Ref<SceneObject> _fill;

  template <class F>
  static void Describe(F& f) {
    f.Field("_slider", &HealthBarFill::_slider);
    f.Field("_fill", &HealthBarFill::_fill);
  }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void Show(float normalized);

  // The fill's authored local scale and position: the look of a full bar.
  Vec3 fullScale_{1};
  Vec3 fullPosition_{0};
  Connection changed_;
};

}  // namespace rd

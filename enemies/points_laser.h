#pragma once
// A beam kept stretched, every frame, between two transforms. It deals no damage.

#include "platform/core/component.h"

namespace rd {

class LineRenderer;
class Transform;

class PointsLaser : public Behaviour {
 public:
  Ref<Transform> _startPoint;
  Ref<Transform> _endPoint;
  Ref<LineRenderer> _line;

  template <class F>
  static void Describe(F& f) {
    f.Field("_startPoint", &PointsLaser::_startPoint);
    f.Field("_endPoint", &PointsLaser::_endPoint);
    f.Field("_line", &PointsLaser::_line);
  }

  void UpdateLinePoint();
  void OnFrame() override { UpdateLinePoint(); }
};

}  // namespace rd

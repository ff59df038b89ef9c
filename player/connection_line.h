#pragma once
// The line from the player to its nearest target, with an arrow head at the far end.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class LineRenderer;
class SceneObject;

class ConnectionLine : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("_line", &ConnectionLine::_line);
    f.Field("_arrow", &ConnectionLine::_arrow);
  }

  // Two world positions; the arrow head sits at `end`, looking from `start` to `end`.
  void SetPositions(const Vec3& start, const Vec3& end);

 private:
  Ref<LineRenderer> _line;
  Ref<SceneObject> _arrow;
};

}  // namespace rd

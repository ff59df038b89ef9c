#pragma once
// The line from the player to its nearest target, with an arrow head at the far end. A
// target the next dash cannot reach greys the line and its arrow out (`_outOfReachColor`),
// so a tap that falls short was announced before it was made.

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
    f.Field("_outOfReachColor", &ConnectionLine::_outOfReachColor);
  }

  // Two world positions; the arrow head sits at `end`, looking from `start` to `end`.
  void SetPositions(const Vec3& start, const Vec3& end);
  void SetReachable(bool reachable);
  bool reachable() const { return reachable_; }

 private:
  Ref<LineRenderer> _line;
  Ref<SceneObject> _arrow;
  Color _outOfReachColor{0.55f, 0.55f, 0.58f, 0.35f};
  Color lineColor_{0};
  bool reachable_ = true;
};

}  // namespace rd

#pragma once
// The root of a screen of UI. Its rect is the whole screen; canvases with a higher sort
// order are drawn over, and take pointer presses before, those with a lower one.

#include "platform/core/component.h"

namespace rd {

class SceneObject;

class Canvas final : public Behaviour {
 public:
  int sortingOrder = 0;

  // The nearest Canvas on `o` or above it, or null: the canvas an element belongs to.
  static Canvas* Of(const SceneObject& o);
  // True when no Canvas is above this one's object.
  bool isRoot() const;

  template <class F>
  static void Describe(F& f) {
    f.Field("sortingOrder", &Canvas::sortingOrder);
  }
};

}  // namespace rd

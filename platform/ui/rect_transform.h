#pragma once
// Where a UI element sits: anchors in its parent's rect, a pivot, a size and an offset.
//
//   anchor box  = parent.min + anchorMin * parent.size  ..  parent.min + anchorMax * parent.size
//   size        = anchor box size + sizeDelta
//   pivot point = lerp(anchor box, pivot) + anchoredPosition
//   rect        = the rect of that size whose point `pivot` (0..1 of it) is the pivot point
//
// The parent rect is that of the nearest ancestor with a RectTransform; an object with a
// root Canvas (one with no Canvas above it), and anything with no RectTransform above it,
// gets the whole screen. Below an element with a SafeArea the parent rect is the part of its
// rect in the screen's safe area. The object's Transform contributes only its local scale (x and
// y), applied about the pivot point and inherited by the children; UI objects are placed
// through the fields below, never through the Transform's position or rotation.
// Units: pixels of the screen (the Input service's screen size); the canvas does not
// rescale.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rect.h"

namespace rd {

class RectTransform final : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 sizeDelta{100};
  Vec2 anchoredPosition{0};

  // On the screen of this object's world (the default phone screen outside a world).
  Rect ScreenRect() const;
  Rect ScreenRect(Vec2 screenSize) const;
  // The unscaled rect in the space of the parent rect; what the anchors alone give.
  Rect LocalRect(Vec2 screenSize) const;

  // The rect this one is laid out in, or null for the screen.
  RectTransform* ParentRect() const;

  // Times LayoutRebuilder was asked to rebuild this element.
  uint64_t rebuildMarks() const { return rebuild_marks_; }

  template <class F>
  static void Describe(F& f) {
    f.Field("anchorMin", &RectTransform::anchorMin);
    f.Field("anchorMax", &RectTransform::anchorMax);
    f.Field("pivot", &RectTransform::pivot);
    f.Field("sizeDelta", &RectTransform::sizeDelta);
    f.Field("anchoredPosition", &RectTransform::anchoredPosition);
  }

 private:
  friend class LayoutRebuilder;
  struct Placement;
  Placement Place(Vec2 screenSize) const;
  Rect SafePart(const Placement& placed, Vec2 screenSize) const;
  uint64_t rebuild_marks_ = 0;
};

}  // namespace rd

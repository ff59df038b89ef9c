#pragma once
// An axis-aligned rectangle of the UI, in screen pixels (origin bottom-left, y up) unless
// stated otherwise.

#include "platform/core/math.h"

namespace rd {

struct Rect {
  Vec2 min{0};
  Vec2 max{0};

  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  // Edges included, so a point on the border of two touching rects hits both.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool operator==(const Rect&) const = default;
};

}  // namespace rd

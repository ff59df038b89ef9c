#pragma once
// How a UI element's rect is filled: a plain rectangle, a rectangle with rounded corners
// (cornerRadius in pixels of the 1080 x 1920 reference screen) or the largest circle
// (ellipse for a non-square rect) inside it. The drawn icons fill their rect with a figure
// built of those shapes in the element's colour, so the game needs no image files: a coin
// (rim, face and inner ring), a pointing hand (index finger up, its tip at the top of the
// rect a little left of centre, outlined in dark) and a person (head over shoulders).

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace rd {

enum class UiShape : int32_t { Rect, Rounded, Circle, Coin, Hand, Person };

inline constexpr float kDefaultCornerRadius = 24;

}  // namespace rd

namespace rd::json {
template <class E>
struct EnumNames;
template <>
struct EnumNames<UiShape> {
  static constexpr std::array<std::pair<UiShape, std::string_view>, 6> values{{
      {UiShape::Rect, "rect"},
      {UiShape::Rounded, "rounded"},
      {UiShape::Circle, "circle"},
      {UiShape::Coin, "coin"},
      {UiShape::Hand, "hand"},
      {UiShape::Person, "person"},
  }};
};
}  // namespace rd::json

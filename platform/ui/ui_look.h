#pragma once
// How a UI element's rect is filled: a plain rectangle, a rectangle with rounded corners
// (cornerRadius in pixels of the 1080 x 1920 reference screen) or the largest circle
// (ellipse for a non-square rect) inside it.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace rd {

enum class UiShape : int32_t { Rect, Rounded, Circle };

inline constexpr float kDefaultCornerRadius = 24;

}  // namespace rd

namespace rd::json {
template <class E>
struct EnumNames;
template <>
struct EnumNames<UiShape> {
  static constexpr std::array<std::pair<UiShape, std::string_view>, 3> values{{
      {UiShape::Rect, "rect"},
      {UiShape::Rounded, "rounded"},
      {UiShape::Circle, "circle"},
  }};
};
}  // namespace rd::json

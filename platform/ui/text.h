#pragma once
// A text label: one string drawn in its rect with a font size (pixels of the 1080 x 1920
// reference screen) and an alignment. Scene files may also write the horizontal names
// "left", "center" and "right", which centre the text vertically.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/graphic.h"

namespace rd {

enum class TextAlignment : int32_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text final : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 14;  // pixels
  TextAlignment alignment = TextAlignment::UpperLeft;

  template <class F>
  static void Describe(F& f) {
    Graphic::Describe(f);
    f.Field("text", &Text::text);
    f.Field("fontSize", &Text::fontSize);
    f.Field("alignment", &Text::alignment);
  }
};

}  // namespace rd

namespace rd::json {
template <class E>
struct EnumNames;
template <>
struct EnumNames<TextAlignment> {
  static constexpr std::array<std::pair<TextAlignment, std::string_view>, 12> values{{
      {TextAlignment::UpperLeft, "UpperLeft"},
      {TextAlignment::UpperCenter, "UpperCenter"},
      {TextAlignment::UpperRight, "UpperRight"},
      {TextAlignment::MiddleLeft, "MiddleLeft"},
      {TextAlignment::MiddleCenter, "MiddleCenter"},
      {TextAlignment::MiddleRight, "MiddleRight"},
      {TextAlignment::LowerLeft, "LowerLeft"},
      {TextAlignment::LowerCenter, "LowerCenter"},
      {TextAlignment::LowerRight, "LowerRight"},
      {TextAlignment::MiddleLeft, "left"},
      {TextAlignment::MiddleCenter, "center"},
      {TextAlignment::MiddleRight, "right"},
  }};
};
}  // namespace rd::json

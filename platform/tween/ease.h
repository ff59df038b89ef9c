#pragma once
// Easing curves: the share of a tween's change reached at a share of its duration.
// Every curve maps 0 to 0 and 1 to 1; Back and Elastic overshoot in between, Bounce dips.
// Scene files name eases by their enumerator name ("OutQuint").

#include <array>
#include <string_view>
#include <utility>

namespace rd {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The game's default for tweens that name no ease: starts fast and settles gently, which
// suits the turns and fades that leave it unset. Sequences default to Linear instead, so
// their children keep the timing they were built with.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t is the share of the duration, normally 0..1; values outside are clamped.
float Evaluate(Ease ease, float t);
// False for the curves that leave 0..1 or turn back (Back, Elastic, Bounce).
bool IsMonotonic(Ease ease);
std::string_view ToString(Ease ease);

}  // namespace rd

namespace rd::json {
template <class E>
struct EnumNames;
template <>
struct EnumNames<Ease> {
  static constexpr std::array<std::pair<Ease, std::string_view>, 31> values{{
      {Ease::Linear, "Linear"},
      {Ease::InSine, "InSine"},       {Ease::OutSine, "OutSine"},       {Ease::InOutSine, "InOutSine"},
      {Ease::InQuad, "InQuad"},       {Ease::OutQuad, "OutQuad"},       {Ease::InOutQuad, "InOutQuad"},
      {Ease::InCubic, "InCubic"},     {Ease::OutCubic, "OutCubic"},     {Ease::InOutCubic, "InOutCubic"},
      {Ease::InQuart, "InQuart"},     {Ease::OutQuart, "OutQuart"},     {Ease::InOutQuart, "InOutQuart"},
      {Ease::InQuint, "InQuint"},     {Ease::OutQuint, "OutQuint"},     {Ease::InOutQuint, "InOutQuint"},
      {Ease::InExpo, "InExpo"},       {Ease::OutExpo, "OutExpo"},       {Ease::InOutExpo, "InOutExpo"},
      {Ease::InCirc, "InCirc"},       {Ease::OutCirc, "OutCirc"},       {Ease::InOutCirc, "InOutCirc"},
      {Ease::InBack, "InBack"},       {Ease::OutBack, "OutBack"},       {Ease::InOutBack, "InOutBack"},
      {Ease::InElastic, "InElastic"}, {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
      {Ease::InBounce, "InBounce"},   {Ease::OutBounce, "OutBounce"},   {Ease::InOutBounce, "InOutBounce"},
  }};
};
}  // namespace rd::json

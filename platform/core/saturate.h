#pragma once
// Floating-point to integer conversion for values that come from content or from sums and
// products over it. A plain cast of a value beyond the integer's range is undefined, and on
// x86 every such value becomes the most negative integer: a delay meant as "never" turned
// into "at once". These conversions saturate instead.

#include <cmath>
#include <concepts>
#include <limits>

namespace rd {

// `value` truncated towards zero like a cast, but clamped to I's range: +inf and everything
// at or above I's largest value give that value, -inf and everything below the smallest give
// the smallest. NaN has no integer and gives 0; callers for which a NaN is a mistake assert
// on it themselves. Round first (std::nearbyint, std::floor) for other roundings.
template <std::integral I, std::floating_point F>
inline I SaturatingCast(F value) {
  using L = std::numeric_limits<I>;
  // 2^digits is one above I's largest value and exact in every floating-point type.
  const F limit = std::ldexp(F(1), L::digits);
  if (std::isnan(value)) return 0;
  if (value >= limit) return L::max();
  if (value <= (L::is_signed ? -limit : F(0))) return L::min();
  return static_cast<I>(value);
}

}  // namespace rd

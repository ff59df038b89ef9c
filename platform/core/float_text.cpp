#include "platform/core/float_text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace rd::text::fallback {

namespace {

template <typename T>
std::to_chars_result Write(char* first, char* last, T value, const char* pattern) {
  if (first >= last) return {last, std::errc::value_too_large};
  const auto n = static_cast<size_t>(last - first);
  const auto out = fmt::format_to_n(first, n, fmt::runtime(pattern), value);
  if (out.size > n) return {last, std::errc::value_too_large};
  return {out.out, std::errc()};
}

// fmt spells infinities and NaN as the standard library does ("inf", "-inf", "nan") once
// asked for lower case, which "{}" is.
template <typename T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  // from_chars refuses what strtod would take beyond it: blanks, '+', a hexadecimal prefix.
  if (p == last || *p == '+' || *p == ' ' || (*p >= '\t' && *p <= '\r')) return {first, std::errc::invalid_argument};
  if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    value = 0;  // "0x1" reads as the number 0, ending before the 'x'
    if (*first == '-') value = -value;
    return {p + 1, std::errc()};
  }
  const std::string text(first, last);  // strtod wants a terminated string
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  // Beyond the type's range either way (overflow, or underflow to zero): out of range, the
  // value untouched.
  if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
  if constexpr (sizeof(T) == sizeof(float)) {
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      return {ptr, std::errc::result_out_of_range};
    // Read the float itself: rounding the double again may miss the nearest float.
    errno = 0;
    const float f = std::strtof(text.c_str(), &end);
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = f;
  } else {
    value = d;
  }
  return {ptr, std::errc()};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value) { return Write(first, last, value, "{}"); }
std::to_chars_result ToChars(char* first, char* last, float value) { return Write(first, last, value, "{}"); }
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
  (void)format;  // fmt's shortest form is fixed for the magnitudes fixed is asked for
  return Write(first, last, value, "{}");
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) { return Read(first, last, value); }
std::from_chars_result FromChars(const char* first, const char* last, float& value) { return Read(first, last, value); }

}  // namespace rd::text::fallback

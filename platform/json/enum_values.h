#pragma once
// The values an enum declares, learnt from the compiler rather than from a list kept by hand,
// so an enum read from a file is checked against its own declaration and nobody can forget to
// list a new enum or a new enumerator.
//
// The signature that __PRETTY_FUNCTION__ spells for a function templated on a value of E ends
// in that value: an enumerator by its name ("[... V = rd::JointType::Hinge]"), any other
// value as a cast number ("[... V = (rd::JointType)7]"). gcc and clang agree on this much.
//
// Values are probed in [kEnumProbeLow, kEnumProbeHigh] (clipped to the underlying type): an
// enumerator outside that window reads as undeclared, so a file naming it is refused loudly
// rather than let through; widen the window if an enum ever needs it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

namespace rd::json::detail {

inline constexpr std::int64_t kEnumProbeLow = -128;
inline constexpr std::int64_t kEnumProbeHigh = 255;

constexpr bool IsIdentifierChar(char c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the signature's last template argument (the text before its closing ']') is a name.
// The signature names no typedef, so gcc appends nothing after the value.
constexpr bool EndsInName(std::string_view signature) {
  const std::size_t end = signature.rfind(']');
  if (end == std::string_view::npos) return false;
  std::size_t begin = end;
  while (begin > 0 && IsIdentifierChar(signature[begin - 1])) --begin;
  return begin < end && !(signature[begin] >= '0' && signature[begin] <= '9');
}

template <class E, E V>
constexpr bool IsEnumerator() {
  return EndsInName(__PRETTY_FUNCTION__);
}

template <class E>
struct EnumWindow {
  using U = std::underlying_type_t<E>;
  static constexpr std::int64_t low =
      std::is_signed_v<U> ? std::max<std::int64_t>(kEnumProbeLow, std::numeric_limits<U>::min()) : 0;
  static constexpr std::int64_t high =
      static_cast<std::uint64_t>(std::numeric_limits<U>::max()) < static_cast<std::uint64_t>(kEnumProbeHigh)
          ? static_cast<std::int64_t>(std::numeric_limits<U>::max())
          : kEnumProbeHigh;
  static constexpr std::size_t size = static_cast<std::size_t>(high - low + 1);
};

template <class E, std::size_t... I>
constexpr std::array<bool, sizeof...(I)> ProbeEnumerators(std::index_sequence<I...>) {
  using W = EnumWindow<E>;
  return {IsEnumerator<E, static_cast<E>(static_cast<typename W::U>(W::low + static_cast<std::int64_t>(I)))>()...};
}

// declared[v - low] for every v of the window.
template <class E>
inline constexpr auto kDeclared = ProbeEnumerators<E>(std::make_index_sequence<EnumWindow<E>::size>{});

// Whether `value` (of E's underlying type) is one of E's enumerators.
template <class E>
constexpr bool IsDeclaredValue(std::underlying_type_t<E> value) {
  using W = EnumWindow<E>;
  const auto v = static_cast<std::int64_t>(value);
  if constexpr (std::is_unsigned_v<std::underlying_type_t<E>>) {
    if (static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(W::high)) return false;
  }
  if (v < W::low || v > W::high) return false;
  return kDeclared<E>[static_cast<std::size_t>(v - W::low)];
}

}  // namespace rd::json::detail

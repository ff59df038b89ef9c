#pragma once
// The kind of a menu panel, one per kind of state. Numbered unlike GameStates (here Lose is 2
// and Win 3); the two are never converted into each other.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/json/codec.h"

namespace rd {

enum class MenuType : int32_t {
  Prepare = 0,
  Game = 1,
  Lose = 2,
  Win = 3,
};

}  // namespace rd

// Scene files may name the kind ("Lose") as well as number it.
template <>
struct rd::json::EnumNames<rd::MenuType> {
  static constexpr std::array<std::pair<rd::MenuType, std::string_view>, 4> values{{
      {rd::MenuType::Prepare, "Prepare"},
      {rd::MenuType::Game, "Game"},
      {rd::MenuType::Lose, "Lose"},
      {rd::MenuType::Win, "Win"},
  }};
};

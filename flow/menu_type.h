#pragma once
// The kind of a menu panel, one per kind of state. Numbered unlike GameStates (here Lose is 2
// and Win 3); the two are never converted into each other.

#include <cstdint>

namespace rd {

enum class MenuType : int32_t {
  Prepare = 0,
  Game = 1,
  Lose = 2,
  Win = 3,
};

}  // namespace rd

#pragma once
// The kind of state that last started, as the controller records it. The numbers are not
// positions in the controller's state list, and BossFight and Count are never recorded.

#include <cstdint>

namespace rd {

enum class GameStates : int32_t {
  Prepare = 0,
  Game = 1,
  BossFight = 2,
  Win = 3,
  Lose = 4,
  Count = 5,
};

}  // namespace rd

#pragma once
// A state of the game flow. Besides starting and stopping it answers the three menu button
// operations that the controller forwards to the current state; most do nothing in most states.
// A switch such an operation requests goes on by itself after it returns.

#include "flow/base_state.h"

namespace rd {

class GameState : public BaseState {
 public:
  explicit GameState(IStateSwitcher* stateSwitcher) : BaseState(stateSwitcher) {}

  virtual void StartGame() = 0;
  virtual void NextGame() = 0;
  virtual void Continue() = 0;
};

}  // namespace rd

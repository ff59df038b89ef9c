#pragma once
// The result state of a won level: records its kind, shows the win panel, reports the
// completion with the level's sector count and switches camera damping off. Its next button
// goes on to the next level: the switch to Prepare passes through Win's Stop, which clears the
// saved step, saves and loads the next level scene; then the round's money joins the saved
// total (that save stores the advanced level too).

#include "flow/result_state.h"

namespace rd {

class Win final : public ResultState {
 public:
  static constexpr const char* kClassName = "Win";

  using ResultState::ResultState;

  // Completes at once.
  Task<void> Start() override;
  // Completes when the next level scene is loaded and active.
  Task<void> Stop() override;
  void StartGame() override {}
  // Arms startWithDash, requests the switch to Prepare without awaiting it, then adds the
  // round's money to the saved total.
  void NextGame() override;
  // Clears startWithDash; no switch, no save.
  void Continue() override;
};

}  // namespace rd

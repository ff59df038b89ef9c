#pragma once
// The result state of a lost level: records its kind, shows the lose panel, reports the
// failure with the sector the player died in and switches camera damping off. Its next button
// retries the level from its first sector (the round's money joins the saved total); its
// continue button resumes it at the first sector not cleared, going through Prepare straight
// on to Game without an automatic dash (the round's money carries over). Both switches pass
// through Lose's Stop, which saves and reloads the level scene.

#include "flow/result_state.h"

namespace rd {

class Lose final : public ResultState {
 public:
  static constexpr const char* kClassName = "Lose";

  using ResultState::ResultState;

  // Completes at once.
  Task<void> Start() override;
  // Completes when the reloaded level scene is active.
  Task<void> Stop() override;
  void StartGame() override {}
  // Retry: arms startWithDash, clears the saved step, adds the round's money to the saved total
  // and switches to Prepare.
  void NextGame() override;
  // Resume: clears startWithDash, stores the cleared sectors as the saved step and switches to
  // Prepare, then to Game.
  void Continue() override;

 private:
  // Awaited here, not by the button: a failure reaches the error log through this task.
  Task<void> SetPrepareGameState();
  Task<void> SetPrepareAndGameState();
};

}  // namespace rd

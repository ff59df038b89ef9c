/*
 * Listens to the class-wide kill event from activation to deactivation; the count outlives both
 * and returns to 0 only through ResetKills.
 */
#include "player/player_kills_recorder.h"

#include "enemies/enemy_provider.h"

namespace rd {

void PlayerKillsRecorder::OnActivate() {
  killedConnection_ = EnemyProvider::OnKilled.Subscribe([this] { ++kills_; });
}

void PlayerKillsRecorder::OnDeactivate() { killedConnection_.Disconnect(); }

}  // namespace rd

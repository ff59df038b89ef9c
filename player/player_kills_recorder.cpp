#include "player/player_kills_recorder.h"

#include "enemies/enemy_provider.h"

namespace rd {

void PlayerKillsRecorder::OnActivate() {
  dashedConnection_ = EnemyProvider::OnDashed.Subscribe([this] { ++kills_; });
}

void PlayerKillsRecorder::OnDeactivate() { dashedConnection_.Disconnect(); }

}  // namespace rd

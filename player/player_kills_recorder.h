#pragma once
// Counts the enemies killed in the round, each once (EnemyProvider::OnKilled while active):
// a sturdy enemy that takes two hits is one kill, so the result panel never shows more kills
// than the level holds.

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class PlayerKillsRecorder : public Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}

  void OnActivate() override;
  void OnDeactivate() override;

  void ResetKills() { kills_ = 0; }
  int Kills() const { return kills_; }

 private:
  int kills_ = 0;
  Connection killedConnection_;
};

}  // namespace rd

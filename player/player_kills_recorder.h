#pragma once
// Counts the enemy hits of the round (every EnemyProvider::OnDashed while active).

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
  Connection dashedConnection_;
};

}  // namespace rd

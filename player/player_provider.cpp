/*
 * Ties the provider to one DashPlayerProvider found by type and passes the game's commands on to
 * it. SetupPlayer has to come first, as only it fills the _player reference that the four switches
 * require.
 */
#include "player/player_provider.h"

#include <stdexcept>

#include "levels/required_reference.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "player/dash_player_provider.h"
#include "player/health.h"

namespace rd {

void PlayerProvider::SetupPlayer(const Vec3& PlayerStartPosition) {
  DashPlayerProvider* player = world().FindObjectOfType<DashPlayerProvider>();
  // Thrown before any member changes, so a search that finds nothing leaves the previously placed
  // player bound.
  if (!player) throw MissingReference(MissingReferenceMessage(*this, "the loaded scenes hold no DashPlayerProvider; _player"));
  _player = Ref<DashPlayerProvider>(player);
  dieConnection_ = RequireReference(player->health, *player, "health").OnDie.Subscribe([this](SceneObject&) {
    OnDie.Raise();
  });
  trPlayer = Ref<Transform>(&player->transform());
  playerTransform = trPlayer;
  // Moved before Setup, so that Setup already runs with the player at its start point.
  player->transform().SetPosition(PlayerStartPosition);
  player->Setup();
}

void PlayerProvider::ActivatePlayerDashBehaviour() { RequireReference(_player, *this, "_player").EnableDashBehaviour(); }
void PlayerProvider::DisablePlayerDashBehaviour() { RequireReference(_player, *this, "_player").DisableDashBehaviour(); }
void PlayerProvider::ActivatePlayerLookAtTarget() {
  RequireReference(_player, *this, "_player").EnableRotationToTarget();
}
void PlayerProvider::DisablePlayerLookAtTarget() {
  RequireReference(_player, *this, "_player").DisableRotationToTarget();
}

}  // namespace rd

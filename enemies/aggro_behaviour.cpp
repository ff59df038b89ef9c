/*
 * Makes an enemy chase the player once the player comes within range, until either of them dies.
 * OnFrame watches the distance and starts a coroutine that moves the enemy a step per frame. The
 * death subscriptions made on activation all lead to EndChase, which stops that coroutine through
 * the shared _isFollowing flag.
 */
#include "enemies/aggro_behaviour.h"

#include "enemies/patrol_behaviour.h"
#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/tasks/waits.h"
#include "enemies/enemy.h"
#include "player/health.h"
#include "player/player.h"

namespace rd {

void AggroBehaviour::OnCreate() {
  // The player may come later in the scene and not be active yet: OnFrame looks again.
  _player = world().FindObjectOfType<Player>();
  _enemy = GetComponent<Enemy>();
  _patrolBehaviour = GetComponent<PatrolBehaviour>();
  if (SceneObject* indicator = _followIndicator.get()) indicator->SetActive(false);
}

void AggroBehaviour::OnActivate() {
  if (Player* player = _player.get()) ListenToPlayer(*player);
  enemy_died_ = RequireReference(_enemy, *this, "_enemy").OnDie.Subscribe([this] { EndChase(); });
  // The launch kill is the enemy's death for the game; a limp ragdoll must not crawl on.
  if (Health* health = GetComponent<Health>())
    health_died_ = health->OnDie.Subscribe([this](SceneObject&) { EndChase(); });
}

void AggroBehaviour::OnDeactivate() {
  player_died_.Disconnect();
  enemy_died_.Disconnect();
  health_died_.Disconnect();
}

void AggroBehaviour::OnFrame() {
  if (_isFollowing || chase_over_) return;
  const Player* player = _player ? _player.get() : LookForPlayer();
  if (!player) return;
  // The radius is inclusive: with a radius of 5, a player exactly 5 away starts the chase.
  if (glm::distance(player->transform().position(), transform().position()) <= _aggroRadius) StartFollowPlayer();
}

void AggroBehaviour::ListenToPlayer(Player& player) {
  player_died_ = player.OnDie.Subscribe([this] { EndChase(); });
}

Player* AggroBehaviour::LookForPlayer() {
  Player* player = world().FindObjectOfType<Player>();
  if (!player) {
    // Once per absence: a scene without a player would otherwise log every frame.
    if (!player_missing_logged_) log::Error(MissingReferenceMessage(*this, "_player") + "; looking for one each frame");
    player_missing_logged_ = true;
    return nullptr;
  }
  // Finding a player re-arms the log, so a later absence is reported once again.
  player_missing_logged_ = false;
  _player = player;
  // OnActivate subscribes only to a player already known by then, so one found later is hooked up
  // here.
  ListenToPlayer(*player);
  return player;
}

void AggroBehaviour::EndChase() {
  // Without this flag OnFrame would start a new chase on the next frame if the player were still
  // in range.
  chase_over_ = true;
  StopFollowPlayer();
}

void AggroBehaviour::StartFollowPlayer() {
  // Must be set before the routine starts, since its loop tests the flag first and would otherwise
  // end at once.
  _isFollowing = true;
  if (SceneObject* indicator = _followIndicator.get()) indicator->SetActive(true);
  if (PatrolBehaviour* patrol = _patrolBehaviour.get()) patrol->StopPatrolling();
  StartRoutine(FollowingPlayer());
}

void AggroBehaviour::StopFollowPlayer() {
  if (SceneObject* indicator = _followIndicator.get()) indicator->SetActive(false);
  _isFollowing = false;
}

Task<void> AggroBehaviour::FollowingPlayer() {
  while (_isFollowing) {
    const Player* player = _player.get();
    if (!player) co_return;
    Transform& self = transform();
    const Vec3 target = player->transform().position();
    self.SetRotation(LookRotation(target - self.position(), self.up()));
    // Scaled by the frame step: a speed of 3 with a step of 0.02 moves at most 0.06 this frame.
    self.SetPosition(MoveTowards(self.position(), target, _followSpeed * world().clock().frameStep));
    co_await NextFrame();
  }
}

}  // namespace rd

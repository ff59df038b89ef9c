#include "enemies/aggro_behaviour.h"

#include "enemies/patrol_behaviour.h"
#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tasks/waits.h"
#include "enemies/enemy.h"
#include "player/player.h"

namespace rd {

void AggroBehaviour::OnCreate() {
  _player = world().FindObjectOfType<Player>();
  _enemy = GetComponent<Enemy>();
  _patrolBehaviour = GetComponent<PatrolBehaviour>();
  if (SceneObject* indicator = _followIndicator.get()) indicator->SetActive(false);
}

void AggroBehaviour::OnActivate() {
  player_died_ = RequireReference(_player, *this, "_player").OnDie.Subscribe([this] { OnCharacterDied(); });
  enemy_died_ = RequireReference(_enemy, *this, "_enemy").OnDie.Subscribe([this] { OnCharacterDied(); });
}

void AggroBehaviour::OnDeactivate() {
  player_died_.Disconnect();
  enemy_died_.Disconnect();
}

void AggroBehaviour::OnFrame() {
  if (_isFollowing || chase_over_) return;
  const Player& player = RequireReference(_player, *this, "_player");
  if (glm::distance(player.transform().position(), transform().position()) <= _aggroRadius) StartFollowPlayer();
}

void AggroBehaviour::OnCharacterDied() {
  chase_over_ = true;
  StopFollowPlayer();
}

void AggroBehaviour::StartFollowPlayer() {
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
    self.SetPosition(MoveTowards(self.position(), target, _followSpeed * world().clock().frameStep));
    co_await NextFrame();
  }
}

}  // namespace rd

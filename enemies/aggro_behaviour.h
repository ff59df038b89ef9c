#pragma once
// Chases the player: once the player is within `_aggroRadius` of the enemy, stops the
// enemy's walking patrol, shows an indicator and moves the enemy straight at the player
// every frame at `_followSpeed` (scaled game time, so slow motion slows it). A death of the
// player's or the enemy's character, or of the enemy's Health, ends the chase for good: a
// dead ragdoll never crawls after the player, and nothing chases a dead player. A player
// not yet active when the enemy is created is looked for again each frame.

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"
#include "platform/tasks/task.h"

namespace rd {

class Enemy;
class PatrolBehaviour;
class Player;
class SceneObject;

class AggroBehaviour : public Behaviour {
 public:
  float _aggroRadius = 3;
  float _followSpeed = 2;
  Ref<SceneObject> _followIndicator;
  Ref<PatrolBehaviour> _patrolBehaviour;
  Ref<Enemy> _enemy;
  Ref<Player> _player;
  bool _isFollowing = false;

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("_aggroRadius", 0, 1000), &AggroBehaviour::_aggroRadius);
    f.Field(Within("_followSpeed", 0, 1000), &AggroBehaviour::_followSpeed);
    f.Field("_followIndicator", &AggroBehaviour::_followIndicator);
    f.Op("StartFollowPlayer", &AggroBehaviour::StartFollowPlayer);
    f.Op("StopFollowPlayer", &AggroBehaviour::StopFollowPlayer);
  }

  void StartFollowPlayer();
  void StopFollowPlayer();
  Task<void> FollowingPlayer();
  // A death has ended the chase for good.
  bool chaseOver() const { return chase_over_; }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  void EndChase();
  void ListenToPlayer(Player& player);
  // Finds the player and listens to its death; logs once while there is none.
  Player* LookForPlayer();
  Connection player_died_;
  Connection enemy_died_;
  Connection health_died_;
  bool chase_over_ = false;
  bool player_missing_logged_ = false;
};

}  // namespace rd

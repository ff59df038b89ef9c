#pragma once
// Finds the dash player of the loaded level, places it at a start point, makes its transform
// known game-wide, forwards its death, and switches its dashing and turning for the states.
// Refers to the last placed player, also after that player has died or its level is gone.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/events/event.h"

namespace rd {

class DashPlayerProvider;
class Transform;

class PlayerProvider : public Behaviour {
 public:
  // Raised when the placed player's Health dies.
  Event<> OnDie;
  // The transform of the last placed player; empty until one is placed (or once it is gone).
  inline static Ref<Transform> playerTransform;
  Ref<Transform> trPlayer;

  template <class F>
  static void Describe(F&) {}

  // Places the first DashPlayerProvider of the loaded scenes at `PlayerStartPosition`
  // (rotation unchanged) and sets it up. Throws MissingReference when there is none.
  void SetupPlayer(const Vec3& PlayerStartPosition);
  DashPlayerProvider* Player() const { return _player.get(); }

  void ActivatePlayerDashBehaviour();
  void DisablePlayerDashBehaviour();
  void ActivatePlayerLookAtTarget();
  void DisablePlayerLookAtTarget();

 private:
  Ref<DashPlayerProvider> _player;
  Connection dieConnection_;
};

}  // namespace rd

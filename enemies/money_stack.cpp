#include "enemies/money_stack.h"

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/tasks/waits.h"
#include "platform/tween/tween_system.h"
#include "player/player_provider.h"

namespace rd {
namespace {
constexpr float kExtraDelayMin = 0.1f;
constexpr float kExtraDelayMax = 0.3f;
constexpr float kAboveThePlayer = 0.75f;
}  // namespace

void MoneyStack::OnActivate() {
  if (OnMoneyStackAppend.HasSubscribers()) OnMoneyStackAppend.Raise(value);
}

void MoneyStack::OnFirstFrame() { StartRoutine(AttractMonetAfterDelay(this)); }

Task<void> MoneyStack::AttractMonetAfterDelay(MoneyStack* self) {
  if (!PlayerProvider::playerTransform) {
    self->world().Destroy(&self->object());
    co_return;
  }
  co_await WaitSeconds(self->_attractDelay);
  const float extra = Random::Shared().Range(kExtraDelayMin, kExtraDelayMax);
  co_await WaitSeconds(extra);
  // The player may be gone by now (its level unloaded): the stack then just vanishes.
  const Ref<Transform> player = PlayerProvider::playerTransform;
  if (!player) {
    self->world().Destroy(&self->object());
    co_return;
  }
  const Vec3 target = player->position() + kAboveThePlayer * kUp;
  TweenSystem& tweens = Tweens(self->world());
  RequireReference(self->rb, *self, "rb");
  // The flight moves the transform, which the body follows at each step. A pending
  // MovePosition would be lost: the physics layer rebuilds a body whose collider changed
  // size, and the shrinking below changes it every step.
  tweens.Move(self->transform(), target, self->_attractDuration).SetEase(self->_attractMoveEase);
  // A plain pointer keeps the callback within std::function's own storage: the tween dies
  // with the transform it scales, so it never completes after the stack is gone.
  SceneObject* stack = &self->object();
  tweens.Scale(self->transform(), Vec3(0), self->_attractDuration)
      .SetEase(self->_attractScaleEase)
      .OnComplete([stack] {
        if (OnMoneyStackCollected.HasSubscribers()) OnMoneyStackCollected.Raise();
        stack->world()->Destroy(stack);
      });
}

}  // namespace rd

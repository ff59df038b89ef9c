#include "feel/slow_motion.h"

#include "enemies/enemy_provider.h"
#include "platform/core/world.h"
#include "platform/tween/tween_system.h"

namespace rd {

namespace {

// A linear real-time tween of the time scale to `end`, the physics step following each write.
Tween TimeScaleTween(World& world, float end, float duration) {
  Clock* clock = &world.clock();
  return Tweens(world)
      .To<float>([clock] { return clock->timeScale; },
                 [clock](float scale) { clock->timeScale = scale; }, end, duration)
      .SetEase(Ease::Linear)
      .SetUnscaled()
      .OnUpdate([clock] { clock->physicsStep = clock->timeScale * SlowMotion::kNormalPhysicsStep; });
}

}  // namespace

void SlowMotion::ActivateSlowMotion() {
  World* w = &world();
  const float hold = _slowDuration;
  const float outTime = _slowOutTime;
  // The world outlives its tweens, so the callbacks hold the world, not this component: a
  // slow motion under way still ends at normal speed if the component goes first.
  TimeScaleTween(*w, _slowFactor, _slowInTime).OnComplete([w, hold, outTime] {
    TimeScaleTween(*w, 1.0f, outTime).SetDelay(hold);
  });
}

void SlowMotion::OnActivate() {
  _onDashed = EnemyProvider::OnDashed.Subscribe([this] { ActivateSlowMotion(); });
}

void SlowMotion::OnDeactivate() { _onDashed.Disconnect(); }

}  // namespace rd

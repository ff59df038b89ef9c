/*
 * Restarts the height tween on each activation, killing the previous one first so two never drive
 * the same scale.
 */
#include "ui/panel_pop.h"

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tween/tween_system.h"

namespace rd {

void PanelPop::OnActivate() {
  pop_.Kill();
  transform().SetLocalScale(Vec3(1, 0, 1));
  pop_ = Tweens(world()).ScaleY(transform(), 1, kDuration).SetEase(Ease::OutElastic).SetUnscaled(unscaled_);
}

}  // namespace rd

/*
 * The Health found at creation decides whether its death or SetIsDashed sets the mark, so a Health
 * added later has no effect.
 */
#include "player/dash_target.h"

#include "platform/core/scene_object.h"
#include "player/health.h"

namespace rd {

void DashTarget::OnCreate() { _health = Ref<Health>(GetComponent<Health>()); }

void DashTarget::OnActivate() {
  if (_health) dieConnection_ = _health->OnDie.Subscribe([this](SceneObject&) { _isDashed = true; });
}

void DashTarget::OnDeactivate() { dieConnection_.Disconnect(); }

void DashTarget::SetIsDashed(bool value) {
  if (!_health) _isDashed = value;
}

}  // namespace rd

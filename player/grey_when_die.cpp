#include "player/grey_when_die.h"

#include "platform/render/mesh_renderer.h"
#include "player/grey_out.h"
#include "player/health.h"

namespace rd {

void GreyWhenDie::OnCreate() { namesRenderer_ = static_cast<bool>(_renderer); }

void GreyWhenDie::OnActivate() {
  if (_health) dieConnection_ = _health->OnDie.Subscribe([this](SceneObject&) { OnDied(); });
}

void GreyWhenDie::OnDeactivate() { dieConnection_.Disconnect(); }

void GreyWhenDie::OnDied() {
  GreyOut(namesRenderer_, _renderer.get(), object(), _deadColor);
}

}  // namespace rd

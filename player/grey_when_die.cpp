#include "player/grey_when_die.h"

#include "player/health.h"

namespace rd {

void GreyWhenDie::OnActivate() {
  if (_health) dieConnection_ = _health->OnDie.Subscribe([this](SceneObject&) { OnDied(); });
}

void GreyWhenDie::OnDeactivate() { dieConnection_.Disconnect(); }

void GreyWhenDie::OnDied() {
  // The colour override of _renderer joins here with the render components.
}

}  // namespace rd

/*
 * Listens to the Health only while active and overrides the renderer's colour on death. Both
 * references are optional, and nothing here clears the override.
 */
#include "player/grey_when_die.h"

#include "platform/render/mesh_renderer.h"
#include "player/health.h"

namespace rd {

void GreyWhenDie::OnActivate() {
  if (_health) dieConnection_ = _health->OnDie.Subscribe([this](SceneObject&) { OnDied(); });
}

void GreyWhenDie::OnDeactivate() { dieConnection_.Disconnect(); }

void GreyWhenDie::OnDied() {
  if (_renderer) _renderer->SetColorOverride(MeshRenderer::kColorProperty, _deadColor);
}

}  // namespace rd

/*
 * Fills the one global type registry with the component types of each platform and game module, so
 * that content which names its types as strings can be turned into components. A test calls it
 * before it loads such content.
 */
#pragma once
// Every type the shipped scenes and templates name, for tests that load the real content.

#include "enemies/enemies_types.h"
#include "feel/feel_types.h"
#include "flow/flow_types.h"
#include "levels/levels_types.h"
#include "platform/anim/anim_types.h"
#include "platform/audio/audio_types.h"
#include "platform/camera/camera_types.h"
#include "platform/core/registry.h"
#include "platform/physics/register_physics.h"
#include "platform/ragdoll/register_ragdoll.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"
#include "player/player_types.h"
#include "ui/ui_types.h"

namespace rd::test {

inline void RegisterContentTypes() {
  TypeRegistry& r = TypeRegistry::Global();
  RegisterPhysicsTypes(r);
  RegisterRenderTypes(r);
  RegisterAudioTypes(r);
  RegisterAnimTypes(r);
  RegisterRagdollTypes(r);
  RegisterCameraTypes(r);
  RegisterUiTypes(r);
  RegisterFlowTypes(r);
  RegisterLevelsTypes(r);
  RegisterPlayerTypes(r);
  RegisterEnemiesTypes(r);
  RegisterFeelTypes(r);
  // The platform's widgets and the game's own UI components come from two headers both named
  // ui_types.h, and each needs its own registration call.
  RegisterGameUiTypes(r);
}

}  // namespace rd::test

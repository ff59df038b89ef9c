/*
 * Fills the process-wide type registry by handing it to one register function per module, the
 * engine's modules first and the game's after them, then adds four example types directly. Scene
 * and asset files refer to types by name, so this has to run before a scene is loaded. The
 * registry is global, not part of a World, so one call serves each World in the process.
 */
#include "app/types.h"

#include "app/example_logger.h"
#include "app/example_physics.h"
#include "enemies/enemies_types.h"
#include "feel/feel_types.h"
#include "flow/flow_types.h"
#include "levels/levels_types.h"
#include "platform/anim/anim_types.h"
#include "platform/audio/audio_types.h"
#include "platform/camera/camera_types.h"
#include "platform/core/registry.h"
#include "platform/haptics/haptics_types.h"
#include "platform/input/input_types.h"
#include "platform/physics/register_physics.h"
#include "platform/ragdoll/register_ragdoll.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"
#include "player/player_types.h"
#include "ui/ui_types.h"

namespace rd::app {

void RegisterAllTypes() {
  TypeRegistry& r = TypeRegistry::Global();
  RegisterInputTypes(r);
  RegisterUiTypes(r);
  RegisterHapticsTypes(r);
  RegisterPhysicsTypes(r);
  RegisterAnimTypes(r);
  RegisterRagdollTypes(r);
  RegisterCameraTypes(r);
  RegisterRenderTypes(r);
  RegisterAudioTypes(r);
  RegisterFlowTypes(r);
  RegisterLevelsTypes(r);
  RegisterPlayerTypes(r);
  RegisterEnemiesTypes(r);
  RegisterFeelTypes(r);
  RegisterGameUiTypes(r);
  // The string is the name files use for the type, so changing it breaks files that mention it.
  r.Register<ExampleLogger>("ExampleLogger");
  r.Register<ExampleSweep>("ExampleSweep");
  r.Register<ExampleTriggerLog>("ExampleTriggerLog");
  r.Register<ExampleRagdoll>("ExampleRagdoll");
}

}  // namespace rd::app

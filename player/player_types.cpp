/*
 * Pairs each player component class with the string that stands for it in scene files. The string
 * is separate from the C++ name: a class can be renamed freely while its string stays, but a
 * changed string no longer matches the scenes that hold the old one. Several component headers
 * only forward-declare the types behind their Ref fields, and the platform headers included here
 * bring in the definitions.
 */
#include "player/player_types.h"

#include "platform/anim/animator.h"
#include "platform/core/registry.h"
#include "platform/ui/joystick.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/puppet.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/slider.h"
#include "player/arm_slashing.h"
#include "player/arm_swinning.h"
#include "player/character_ragdoll_data_provider.h"
#include "player/connection_line.h"
#include "player/damaging.h"
#include "player/damaging_arm.h"
#include "player/dash_behaviour.h"
#include "player/dash_player_provider.h"
#include "player/dash_target.h"
#include "player/draw_near_object_connection.h"
#include "player/grey_when_die.h"
#include "player/health.h"
#include "player/health_bar_fill.h"
#include "player/player.h"
#include "player/player_currency.h"
#include "player/player_kills_recorder.h"
#include "player/sling_behaviour.h"
#include "player/sling_hint.h"
#include "player/sling_dash_line.h"
#include "player/sling_player_provider.h"
#include "player/player_provider.h"

namespace rd {

void RegisterPlayerTypes(TypeRegistry& r) {
  r.Register<Health>("Health");
  // Adds no fields of its own: its Describe hands over to Character's.
  r.Register<Player>("Player");
  r.Register<CharacterRagdollDataProvider>("CharacterRagdollDataProvider");
  r.Register<GreyWhenDie>("GreyWhenDie");
  r.Register<Damaging>("Damaging");
  r.Register<DamagingArm>("DamagingArm");
  r.Register<ArmSwinning>("ArmSwinning");
  r.Register<ArmSlashing>("ArmSlashing");
  r.Register<DashBehaviour>("DashBehaviour");
  r.Register<DashPlayerProvider>("DashPlayerProvider");
  r.Register<DashTarget>("DashTarget");
  r.Register<DrawNearObjectConnection>("DrawNearObjectConnection");
  r.Register<ConnectionLine>("ConnectionLine");
  r.Register<PlayerProvider>("PlayerProvider");
  r.Register<PlayerCurrency>("PlayerCurrency");
  // Describes no fields, so the kill count is not part of the described data and a new component
  // starts at 0.
  r.Register<PlayerKillsRecorder>("PlayerKillsRecorder");
  r.Register<SlingBehaviour>("SlingBehaviour");
  r.Register<SlingPlayerProvider>("SlingPlayerProvider");
  // The string follows the class name, not the header, which is sling_dash_line.h.
  r.Register<DashLine>("DashLine");
  r.Register<SlingHint>("SlingHint");
  r.Register<HealthBarFill>("HealthBarFill");
}

}  // namespace rd

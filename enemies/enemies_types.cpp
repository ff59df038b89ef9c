/*
 * Pairs each enemy component class with the string it is registered under. The component headers
 * only forward-declare several of the types their Ref fields point at, and the platform and player
 * headers included here complete them.
 */
#include "enemies/enemies_types.h"

#include "enemies/aggro_behaviour.h"
#include "enemies/breakable_target.h"
#include "enemies/crash_crate.h"
#include "enemies/damage_player_on_fov.h"
#include "enemies/destructible.h"
#include "enemies/enemy.h"
#include "enemies/enemy_provider.h"
#include "enemies/field_of_view.h"
#include "enemies/loot.h"
#include "enemies/money_stack.h"
#include "enemies/patrol_behaviour.h"
#include "enemies/patrol_rotate_behaviour.h"
#include "enemies/points_laser.h"
#include "enemies/trap.h"
#include "platform/anim/animator.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/puppet.h"
#include "platform/ui/slider.h"
#include "player/character_ragdoll_data_provider.h"
#include "player/damaging_arm.h"

namespace rd {

// The string, not the class name, is what scene files refer to: a class can be renamed freely
// while its string stays, but a changed string no longer matches existing scenes. A new component
// needs its header and a line here.
void RegisterEnemiesTypes(TypeRegistry& r) {
  // Enemy adds no fields of its own; its Describe forwards to Character's.
  r.Register<Enemy>("Enemy");
  r.Register<EnemyProvider>("EnemyProvider");
  r.Register<Loot>("Loot");
  r.Register<MoneyStack>("MoneyStack");
  r.Register<BreakableTarget>("BreakableTarget");
  r.Register<PatrolBehaviour>("PatrolBehaviour");
  r.Register<PatrolRotateBehaviour>("PatrolRotateBehaviour");
  r.Register<AggroBehaviour>("AggroBehaviour");
  r.Register<Trap>("Trap");
  r.Register<FieldOfView>("FieldOfView");
  r.Register<DamagePlayerOnFov>("DamagePlayerOnFov");
  r.Register<PointsLaser>("PointsLaser");
  r.Register<Destructible>("Destructible");
  r.Register<CrashCrate>("CrashCrate");
}

}  // namespace rd

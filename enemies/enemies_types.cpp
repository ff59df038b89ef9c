#include "enemies/enemies_types.h"

#include "enemies/enemy.h"
#include "enemies/enemy_provider.h"
#include "enemies/loot.h"
#include "enemies/money_stack.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/puppet.h"
#include "platform/ui/slider.h"
#include "player/character_ragdoll_data_provider.h"
#include "player/damaging_arm.h"

namespace rd {

void RegisterEnemiesTypes(TypeRegistry& r) {
  r.Register<Enemy>("Enemy");
  r.Register<EnemyProvider>("EnemyProvider");
  r.Register<Loot>("Loot");
  r.Register<MoneyStack>("MoneyStack");
}

}  // namespace rd

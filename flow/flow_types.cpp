/*
 * Registers the components of the game flow by name; state classes such as Game are not among
 * them, since they are plain objects and not components.
 */
#include "flow/flow_types.h"

#include "flow/analytics_custom_events.h"
#include "flow/game_behaviour.h"
#include "flow/menu.h"
#include "flow/menu_switcher.h"
#include "flow/set_target_fps.h"
#include "platform/core/registry.h"

namespace rd {

void RegisterFlowTypes(TypeRegistry& r) {
  r.Register<GameBehaviour>("GameBehaviour");
  r.Register<SetTargetFPS>("SetTargetFPS");
  r.Register<Menu>("Menu");
  r.Register<MenuSwitcher>("MenuSwitcher");
  r.Register<AnalyticsCustomEvents>("AnalyticsCustomEvents");
}

}  // namespace rd

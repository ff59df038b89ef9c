/*
 * Ties each component and asset type of the level code to a text name, one call per type. Changing
 * a string cuts off the scene and asset files that still carry the old one.
 */
#include "levels/levels_types.h"

#include "levels/game_settings.h"
#include "levels/level_loader.h"
#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/main_scene_loader.h"
#include "levels/player_transporter.h"
#include "levels/restart_scene.h"
#include "levels/save_data.h"
#include "levels/sector_exit.h"
#include "levels/sector_start_point.h"
#include "platform/core/registry.h"

namespace rd {

void RegisterLevelsTypes(TypeRegistry& r) {
  r.Register<SaveData>("SaveData");
  r.Register<GameSettings>("GameSettings");
  r.Register<LevelLoader>("LevelLoader");
  // MainSceneIndexFault passes this same string to FieldPlace when it reports a bad index, so
  // change both together.
  r.Register<MainSceneLoader>("MainSceneLoader");
  r.Register<RestartScene>("RestartScene");
  r.Register<LevelProvider>("LevelProvider");
  r.Register<LevelSectorsProvider>("LevelSectorsProvider");
  r.Register<LevelSector>("LevelSector");
  r.Register<SectorStartPoint>("SectorStartPoint");
  r.Register<SectorExit>("SectorExit");
  r.Register<PlayerTransporter>("PlayerTransporter");
}

}  // namespace rd

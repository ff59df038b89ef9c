#pragma once
// Level sectors built in code: a sectors provider with sectors below it, each with a start
// point, an exit and targets (a DashTarget with a Health of 1 hit point, so any damage kills).
// Sector s lies along +z at 10 x s; its start point at its near end, its exit at its far end.

#include <vector>

#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/sector_exit.h"
#include "levels/sector_start_point.h"
#include "platform/core/world.h"
#include "player/dash_target.h"
#include "player/health.h"
#include "tests/flow/field_access.h"

namespace rd::test {

inline LevelSectorsProvider* BuildSectors(World& world, const std::vector<int>& targetsPerSector) {
  SceneObject* root = world.CreateObject("Sectors");
  auto* provider = root->AddComponent<LevelSectorsProvider>();
  for (size_t s = 0; s < targetsPerSector.size(); ++s) {
    const float z = 10.0f * static_cast<float>(s);
    SceneObject* sector = world.CreateObject("Sector", root);
    sector->AddComponent<LevelSector>();
    SceneObject* start = world.CreateObject("Start", sector);
    start->transform().SetPosition({0, 0, z});
    start->AddComponent<SectorStartPoint>();
    SceneObject* exit = world.CreateObject("Exit", sector);
    exit->transform().SetPosition({0, 0, z + 8});
    exit->AddComponent<SectorExit>();
    for (int t = 0; t < targetsPerSector[s]; ++t) {
      SceneObject* target = world.CreateObject("Target", sector);
      target->transform().SetPosition({1.5f * static_cast<float>(t) - 1.5f, 0, z + 4});
      SetField(*target->AddComponent<Health>(), "_health", 1.0f);
      target->AddComponent<DashTarget>();
    }
  }
  return provider;
}

// Kills every target of the sector still alive.
inline void KillSector(const LevelSector& sector) {
  for (const Ref<DashTarget>& target : sector.allDashTargets())
    if (Health* health = target ? target->GetComponent<Health>() : nullptr; health && health->HP() > 0)
      health->ApplyDamage(10);
}

}  // namespace rd::test

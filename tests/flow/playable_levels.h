#pragma once
// A content folder of playable level scenes for the game-flow tests: level k (build index k)
// holds a sectors provider with the given number of sectors and the dash player. Sector s lies
// along +z at 20 x s: its start point at its near end, two targets (a DashTarget with a Health
// of 1 hit point) ahead of it and its exit at its far end. Targets die by damage from the test.

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "feel/feel_types.h"
#include "flow/flow_types.h"
#include "levels/levels_types.h"
#include "platform/anim/anim_types.h"
#include "platform/audio/audio_types.h"
#include "platform/camera/camera_types.h"
#include "platform/core/registry.h"
#include "platform/physics/register_physics.h"
#include "platform/ui/ui_types.h"
#include "player/player_types.h"
#include "tests/levels/spine_test_support.h"
#include "ui/ui_types.h"

namespace rd::test {

inline constexpr int kTargetsPerSector = 2;

// The types the main scene and these levels name.
inline void RegisterGameTypes() {
  TypeRegistry& types = TypeRegistry::Global();
  RegisterFlowTypes(types);
  RegisterLevelsTypes(types);
  RegisterPhysicsTypes(types);
  RegisterAnimTypes(types);  // the main scene's hand has an animation controller
  RegisterAudioTypes(types);  // its panels pop and play music
  RegisterCameraTypes(types);
  RegisterUiTypes(types);
  RegisterPlayerTypes(types);
  RegisterFeelTypes(types);
  RegisterGameUiTypes(types);
}

// The names of the analytics events written to the data folder, in order.
inline std::vector<std::string> ReadEvents(const TempFolder& data) {
  std::vector<std::string> out;
  if (!data.Has("analytics.jsonl")) return out;
  std::istringstream in(data.Get("analytics.jsonl"));
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["event"]);
  return out;
}
inline constexpr float kSectorLength = 20;

inline nlohmann::json PlayerObject() {
  using nlohmann::json;
  return json{
      {"id", "player"},
      {"name", "Player"},
      {"position", {0, 0, -5}},
      {"components",
       json::array({
           {{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}}}},
           {{"type", "SphereCollider"}, {"fields", {{"radius", 0.4}}}},
           {{"type", "Health"}, {"fields", {{"_health", 1}}}},
           {{"type", "DashBehaviour"},
            {"fields", {{"_rb", "player"}, {"_dashCooldown", 0.2}, {"_dashDistance", 3}}}},
           {{"type", "DrawNearObjectConnection"},
            {"fields", {{"_enemyLineConnection", "line"}, {"_dashBehaviour", "player"}}}},
           {{"type", "CharacterRagdollDataProvider"}},
           {{"type", "DashPlayerProvider"},
            {"fields",
             {{"health", "player"},
              {"_dashBehaviour", "player"},
              {"_connection", "player"},
              {"_collider", "player"},
              {"_rb", "player"},
              {"_ragdollDataProvider", "player"}}}},
       })},
      {"children", json::array({{{"id", "line"}, {"name", "Line"}, {"components", json::array({{{"type", "ConnectionLine"}}})}}})},
  };
}

inline nlohmann::json SectorObject(int s) {
  using nlohmann::json;
  const float z = kSectorLength * static_cast<float>(s);
  json children = json::array({
      {{"name", "Start"}, {"position", {0, 0, z}}, {"components", json::array({{{"type", "SectorStartPoint"}}})}},
      {{"name", "Exit"}, {"position", {0, 0, z + 12}}, {"components", json::array({{{"type", "SectorExit"}}})}},
  });
  for (int t = 0; t < kTargetsPerSector; ++t)
    children.push_back({{"name", "Target"},
                        {"position", {3.0f * static_cast<float>(t) - 1.5f, 0, z + 6}},
                        {"components",
                         json::array({{{"type", "Health"}, {"fields", {{"_health", 1}}}},
                                      {{"type", "DashTarget"}}})}});
  return json{{"name", "Sector " + std::to_string(s + 1)},
              {"components", json::array({{{"type", "LevelSector"}}})},
              {"children", children}};
}

// Level k has sectors[k - 1] sectors.
inline void WritePlayableLevels(const TempFolder& content, const std::vector<int>& sectors) {
  using nlohmann::json;
  json build;
  build["scenes"] = json::array({"main.json"});
  content.Put("main.json", R"({"name": "Main", "objects": []})");
  for (size_t k = 1; k <= sectors.size(); ++k) {
    json sectorObjects = json::array();
    for (int s = 0; s < sectors[k - 1]; ++s) sectorObjects.push_back(SectorObject(s));
    json scene;
    scene["name"] = "Level " + std::to_string(k);
    scene["objects"] = json::array({
        {{"id", "marker"}, {"name", "Level " + std::to_string(k)}},
        {{"name", "Sectors"},
         {"components", json::array({{{"type", "LevelSectorsProvider"}}})},
         {"children", sectorObjects}},
        PlayerObject(),
    });
    const std::string file = "level_" + std::to_string(k) + ".json";
    build["scenes"].push_back(file);
    content.Put(file, scene.dump());
  }
  content.Put("build.json", build.dump());
}

}  // namespace rd::test

#pragma once
// Helpers shared by the tests of the level code and of the game flow: a fresh folder per test
// (the private data folder, a content folder) and a small content folder of level scenes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace rd::test {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "rd-spine-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }
  std::string In(const std::string& name) const { return (path_ / name).string(); }
  bool Has(const std::string& name) const { return fs::exists(path_ / name); }

  void Put(const std::string& name, const std::string& text) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  nlohmann::ordered_json Json(const std::string& name) const {
    return nlohmann::ordered_json::parse(Get(name));
  }

 private:
  fs::path path_;
};

// A content folder whose build list is the main scene (build index 0, `mainScene`) and
// `levelScenes` level scenes "Level 1".. (build index k is "Level k"), each holding one
// object named after its scene, with the least a level scene holds below it: a sectors
// provider with one sector, its start point and its exit.
inline void WriteLevelContent(const TempFolder& content, int levelScenes,
                              const std::string& mainScene = R"({"name": "Main", "objects": []})") {
  nlohmann::json build;
  build["scenes"] = nlohmann::json::array({"main.json"});
  content.Put("main.json", mainScene);
  for (int k = 1; k <= levelScenes; ++k) {
    const std::string file = "level_" + std::to_string(k) + ".json";
    build["scenes"].push_back(file);
    nlohmann::json scene;
    scene["name"] = "Level " + std::to_string(k);
    const nlohmann::json sector = {
        {"name", "Sector"},
        {"components", nlohmann::json::array({{{"type", "LevelSector"}}})},
        {"children", nlohmann::json::array({{{"name", "Start"}, {"components", nlohmann::json::array({{{"type", "SectorStartPoint"}}})}},
                                            {{"name", "Exit"}, {"components", nlohmann::json::array({{{"type", "SectorExit"}}})}}})}};
    scene["objects"] = nlohmann::json::array(
        {{{"id", "marker"},
          {"name", "Level " + std::to_string(k)},
          {"components", nlohmann::json::array({{{"type", "LevelSectorsProvider"}}})},
          {"children", nlohmann::json::array({sector})}}});
    content.Put(file, scene.dump());
  }
  content.Put("build.json", build.dump());
}

}  // namespace rd::test

#pragma once
// A copy of the shipped content under `root`/content that plays only level 1, with one object
// of the test's own (`name`, one component of `type`) added to it, and the initial record
// listing level 1 `times` times. `root`/data is made empty beside it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace rd::app::test {

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteLevelOneContent(const std::filesystem::path& root, const std::string& name, const std::string& type,
                                 int times) {
  namespace fs = std::filesystem;
  fs::remove_all(root);
  fs::create_directories(root / "data");
  const char* shipped = std::getenv("RAGDASH_CONTENT");
  EXPECT_NE(shipped, nullptr) << "RAGDASH_CONTENT names the content folder";
  fs::copy(shipped ? shipped : "content", root / "content", fs::copy_options::recursive);
  auto level = nlohmann::ordered_json::parse(ReadFile(root / "content/scenes/level_1.json"));
  level["objects"].push_back({{"name", name}, {"components", {{{"type", type}}}}});
  std::ofstream(root / "content/scenes/level_1.json") << level.dump();
  std::ofstream(root / "content/build.json") << R"({"scenes": ["scenes/main.json", "scenes/level_1.json"]})";
  auto save = nlohmann::ordered_json::parse(ReadFile(root / "content/assets/SaveData.json"));
  auto& levels = save["fields"]["saveDataWrapper"]["levelsData"];
  levels["LevelInfos"] = nlohmann::ordered_json::array();
  for (int i = 0; i < times; ++i) levels["LevelInfos"].push_back({{"levelSceneIndex", 1}});
  std::ofstream(root / "content/assets/SaveData.json") << save.dump();
}

}  // namespace rd::app::test

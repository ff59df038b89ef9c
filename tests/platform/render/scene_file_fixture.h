#pragma once
// A world whose content folder is a fresh temporary folder holding one scene file: the
// render and audio components are tested as a scene file names them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/world.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"

namespace rd::test {

class SceneFileFixture : public ::testing::Test {
 public:
  SceneFileFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("rd_scene_") + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "scenes");
    std::ofstream(dir_ / "build.json") << R"({"scenes": ["scenes/s.json"]})";
    world.Service<Content>().SetFolder(dir_.string());
  }
  ~SceneFileFixture() override { std::filesystem::remove_all(dir_); }

  // Loads a scene whose objects are `objects` (a JSON array); throws ContentError.
  Scene& Load(const std::string& objects) {
    std::ofstream(dir_ / "scenes" / "s.json") << R"({"name": "S", "objects": )" << objects << "}";
    return world.Service<SceneManager>().StartWith(0);
  }
  // The message of the ContentError that loading `objects` raises ("" if it loads).
  std::string LoadError(const std::string& objects) {
    try {
      Load(objects);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "";
  }

  World world;

 private:
  std::filesystem::path dir_;
};

}  // namespace rd::test

/*
 * Gives a test its own content folder and a World whose Content service reads from it. SetUp
 * registers the types and makes the folder; the test then writes scene files with Write, lists
 * them with Build, and loads through world after that.
 */
#pragma once
// A content folder in a temporary directory with a few registered types, for the scene
// loader's tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/core/asset.h"
#include "platform/core/registry.h"
#include "platform/core/wired_event.h"
#include "platform/core/world.h"
#include "platform/scene/content.h"

namespace rd::test {

// The default 5 differs from the 7 in assets/Tuning.json, so a test that reads 7 knows the file
// was applied.
struct Tuning : Asset {
  float speed = 5;
  template <class F>
  static void Describe(F& f) {
    f.Field("speed", &Tuning::speed);
  }
};

struct Marker : Behaviour {
  int value = 0;
  Ref<Tuning> tuning;
  Ref<Transform> target;
  Ref<Marker> buddy;
  Ref<SceneObject> coinTemplate;
  template <class F>
  static void Describe(F& f) {
    f.Field("value", &Marker::value);
    f.Field("tuning", &Marker::tuning);
    f.Field("target", &Marker::target);
    f.Field("buddy", &Marker::buddy);
    f.Field("coinTemplate", &Marker::coinTemplate);
    f.Op("Poke", &Marker::Poke);
  }
  // Left out of Describe, so it counts calls of Poke and is no field for a scene file to set.
  int pokes = 0;
  void Poke() { ++pokes; }
};

struct Wire : Behaviour {
  WiredEvent onFire;
  template <class F>
  static void Describe(F& f) {
    f.Field("onFire", &Wire::onFire);
  }
};

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Global().Register<Tuning>("Tuning");
    TypeRegistry::Global().Register<Marker>("Marker");
    TypeRegistry::Global().Register<Wire>("Wire");
    dir = std::filesystem::temp_directory_path() /
          ("rd_content_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers of a run that ended before TearDown; a path that does not exist is no
    // error.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::create_directories(dir / "templates");
    Write("assets/Tuning.json", R"({"type": "Tuning", "fields": {"speed": 7}})");
    world.Service<Content>().SetFolder(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Replaces the whole file and closes it at the end of the statement, so a load right after sees
  // all the text.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(dir / rel) << text;
  }
  // The order of the names gives the build indices: a.json and b.json become {"scenes": ["a.json",
  // "b.json"]}, with indices 0 and 1.
  void Build(std::initializer_list<std::string> scenes) {
    std::string list;
    for (auto& s : scenes) list += (list.empty() ? "\"" : ", \"") + s + "\"";
    Write("build.json", "{\"scenes\": [" + list + "]}");
  }

  std::filesystem::path dir;
  World world;
};

}  // namespace rd::test

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/core/asset.h"
#include "platform/core/registry.h"
#include "platform/core/wired_event.h"
#include "platform/core/world.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "platform/tasks/waits.h"

namespace rd {
namespace {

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
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "assets");
    Write("assets/Tuning.json", R"({"type": "Tuning", "fields": {"speed": 7}})");
    world.Service<Content>().SetFolder(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(dir / rel) << text;
  }
  void Build(std::initializer_list<std::string> scenes) {
    std::string list;
    for (auto& s : scenes) list += (list.empty() ? "\"" : ", \"") + s + "\"";
    Write("build.json", "{\"scenes\": [" + list + "]}");
  }

  std::filesystem::path dir;
  World world;
};

TEST_F(ContentTest, LoadsObjectsReferencesAssetsAndTemplates) {
  Build({"scenes/a.json"});
  Write("scenes/a.json", R"({
    "name": "A",
    "objects": [
      {"id": "one", "name": "One", "layer": "EnemyRagdoll", "position": [1, 2, 3],
       "components": [{"type": "Marker", "fields": {"value": 4, "tuning": "asset:Tuning", "target": "two",
                       "buddy": "two", "coinTemplate": "coin"}}]},
      {"id": "two", "name": "Two", "active": false, "components": [{"type": "Marker"}]}
    ],
    "templates": [{"id": "coin", "name": "Coin", "components": [{"type": "Marker", "fields": {"value": 9}}]}]
  })");
  Scene& s = world.Service<SceneManager>().StartWith(0);
  EXPECT_EQ(s.name(), "A");
  ASSERT_EQ(s.roots().size(), 2u);
  SceneObject& one = *s.roots()[0];
  EXPECT_EQ(one.layer(), 4);
  EXPECT_EQ(one.transform().position(), Vec3(1, 2, 3));
  auto* m = one.GetComponent<Marker>();
  EXPECT_EQ(m->value, 4);
  EXPECT_EQ(m->tuning->speed, 7);
  EXPECT_EQ(m->target.get(), &s.roots()[1]->transform());
  EXPECT_EQ(m->buddy.get(), s.roots()[1]->GetComponent<Marker>());
  EXPECT_FALSE(s.roots()[1]->activeSelf());
  ASSERT_TRUE(m->coinTemplate);
  SceneObject* coin = world.Instantiate(*m->coinTemplate);
  EXPECT_EQ(coin->GetComponent<Marker>()->value, 9);
  // The same asset for every scene that names it.
  EXPECT_EQ(world.Service<Content>().Get<Tuning>("Tuning"), m->tuning.get());
}

TEST_F(ContentTest, BadFilesNameTheFileThePathAndWhatWasExpected) {
  struct Case {
    const char* scene;
    const char* expected;  // a part of the message after the file name
  } cases[] = {
      {R"({"objects": [ {"name": "x", )", "malformed JSON"},
      {R"({"objects": [{"components": [{"type": "Nope"}]}]})", "at /objects/0/components/0/type: unknown component type \"Nope\""},
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"valeu": 1}}]}]})", "at /objects/0/components/0/fields/valeu: unknown field"},
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"value": "four"}}]}]})", "at /objects/0/components/0/fields/value: expected"},
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"buddy": "ghost"}}]}]})", "at /objects/0/components/0/fields/buddy"},
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"tuning": "asset:Missing"}}]}]})", "assets/Missing.json"},
      {R"({"objects": [{"layer": "Lava"}]})", "at /objects/0/layer: unknown layer \"Lava\""},
      {R"({"objects": [{"position": [1, 2]}]})", "at /objects/0/position: expected an array of 3 numbers"},
      {R"({"objects": [{"id": "a"}, {"id": "a"}]})", "at /objects/1/id: duplicate id \"a\""},
      {R"({"objects": [{"colour": 1}]})", "at /objects/0/colour: unknown key"},
      {R"({"objects": {}})", "at /objects: expected an array"},
      {R"({"objects": [{"id": "m", "components": [{"type": "Marker"}, {"type": "Wire", "fields": {"onFire": {"calls": [{"target": "m", "op": "Jab"}]}}}]}]})",
       "at /objects/0/components/1/fields/onFire/calls/0/target: object \"m\" has no component with an operation \"Jab\""},
  };
  Build({"scenes/bad.json"});
  for (const Case& c : cases) {
    Write("scenes/bad.json", c.scene);
    try {
      world.Service<Content>().LoadScene(0);
      ADD_FAILURE() << "loaded: " << c.scene;
    } catch (const ContentError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find("bad.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
  }
  EXPECT_TRUE(world.scenes().empty());
}

TEST_F(ContentTest, WiredCallsReachTheComponentWithTheOperation) {
  Build({"scenes/w.json"});
  Write("scenes/w.json", R"({"objects": [
    {"id": "m", "components": [{"type": "Wire", "fields": {"onFire": {"calls": [{"target": "m", "op": "Poke"}]}}},
                               {"type": "Marker"}]}]})");
  Scene& s = world.Service<SceneManager>().StartWith(0);
  auto* wire = s.roots()[0]->GetComponent<Wire>();
  wire->onFire.Invoke();
  wire->onFire.Invoke();
  EXPECT_EQ(s.roots()[0]->GetComponent<Marker>()->pokes, 2);
  EXPECT_TRUE(wire->onFire.Calls("Poke"));
}

TEST_F(ContentTest, MissingBuildListOrSceneIndexIsAnError) {
  EXPECT_THROW(world.Service<Content>().sceneCount(), ContentError);
  Build({"scenes/a.json"});
  Write("scenes/a.json", R"({"objects": []})");
  EXPECT_THROW(world.Service<Content>().LoadScene(3), ContentError);
}

Task<void> LoadAdditive(World* w, int index, int* framesWaited) {
  auto op = w->Service<SceneManager>().LoadSceneAdditiveAsync(index);
  while (!op->done()) {
    ++*framesWaited;
    co_await NextFrame();
  }
}

TEST_F(ContentTest, AdditiveLoadCompletesOnALaterFrame) {
  Build({"scenes/main.json", "scenes/level.json"});
  Write("scenes/main.json", R"({"name": "Main", "objects": [{"name": "m"}]})");
  Write("scenes/level.json", R"({"name": "Level", "objects": [{"name": "l", "components": [{"type": "Marker"}]}]})");
  auto& sm = world.Service<SceneManager>();
  sm.StartWith(0);
  int waited = 0;
  Task<void> t = LoadAdditive(&world, 1, &waited);
  EXPECT_FALSE(t.done());
  EXPECT_EQ(sm.sceneCount(), 1);
  world.Step(0.016);
  EXPECT_EQ(sm.sceneCount(), 2);  // placed at the end of the frame
  EXPECT_FALSE(t.done());
  world.Step(0.016);
  EXPECT_TRUE(t.done());
  EXPECT_EQ(waited, 2);
  EXPECT_EQ(sm.GetSceneAt(1)->name(), "Level");
  EXPECT_EQ(sm.GetActiveScene()->name(), "Main");

  auto unload = sm.UnloadSceneAsync(1);
  EXPECT_FALSE(unload->done());
  world.Step(0.016);
  EXPECT_TRUE(unload->done());
  EXPECT_EQ(sm.sceneCount(), 1);
  EXPECT_THROW(sm.UnloadSceneAsync(1), ContentError);
}

TEST_F(ContentTest, ReplacingLoadTakesEffectAtTheEndOfTheFrame) {
  Build({"scenes/main.json", "scenes/level.json"});
  Write("scenes/main.json", R"({"name": "Main", "objects": [{"name": "m"}]})");
  Write("scenes/level.json", R"({"name": "Level", "objects": [{"name": "l"}]})");
  auto& sm = world.Service<SceneManager>();
  sm.StartWith(1);
  sm.LoadScene("Main");
  EXPECT_EQ(sm.GetActiveScene()->name(), "Level");
  world.Step(0.016);
  ASSERT_EQ(sm.sceneCount(), 1);
  EXPECT_EQ(sm.GetActiveScene()->name(), "Main");
  EXPECT_EQ(sm.GetActiveScene()->buildIndex(), 0);
  EXPECT_THROW(sm.LoadScene("Nowhere"), ContentError);
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {

TEST_F(ContentTest, TheSameDescriptionInspectsWhatWasLoaded) {
  Build({"scenes/i.json"});
  Write("scenes/i.json", R"({"objects": [
    {"id": "one", "components": [{"type": "Marker", "fields": {"value": 12, "buddy": "two"}}]},
    {"id": "two", "components": [{"type": "Marker"}]}]})");
  Scene& s = world.Service<SceneManager>().StartWith(0);
  auto* m = s.roots()[0]->GetComponent<Marker>();
  struct Names : json::WriteContext::Namer {
    std::map<const Object*, std::string> ids;
    std::string IdOf(const Object& o) override { return ids.count(&o) ? ids[&o] : std::string(); }
  } names;
  names.ids[s.roots()[1]->GetComponent<Marker>()] = "two";
  json::WriteContext ctx;
  ctx.namer = &names;
  json::Document d = m->type()->writer(*m, ctx);
  EXPECT_EQ(d["value"], 12);
  EXPECT_EQ(d["buddy"], "two");
  EXPECT_TRUE(d["tuning"].is_null());
  EXPECT_EQ(json::Dump(d, json::Style::Compact).rfind("{\"value\":12,", 0), 0u) << "declaration order";
}

}  // namespace
}  // namespace rd

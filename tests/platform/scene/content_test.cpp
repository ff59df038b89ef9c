/*
 * Checks how scene files become objects in a World, and what is reported when they cannot. A test
 * writes JSON into the fixture's folder and then takes one of two routes: SceneManager, which also
 * places the scene in the world, or Content, which builds it without placing it. Loads and unloads
 * asked for while the world runs are driven with world.Step, since their results show once a frame
 * has ended. The error tests compare parts of the message, because the file path in it depends on
 * the temporary folder.
 */
#include <gmock/gmock.h>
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
#include "tests/platform/scene/content_fixture.h"

namespace rd {
namespace {

using test::ContentTest;
using test::Marker;
using test::Tuning;
using test::Wire;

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
  // StartWith loads and places the scene within the call, so the checks below need no Step.
  Scene& s = world.Service<SceneManager>().StartWith(0);
  EXPECT_EQ(s.name(), "A");
  // The two entries of "objects" become roots; the "coin" template is loaded but not placed among
  // them.
  ASSERT_EQ(s.roots().size(), 2u);
  SceneObject& one = *s.roots()[0];
  EXPECT_EQ(one.layer(), 4);
  EXPECT_EQ(one.transform().position(), Vec3(1, 2, 3));
  auto* m = one.GetComponent<Marker>();
  EXPECT_EQ(m->value, 4);
  EXPECT_EQ(m->tuning->speed, 7);
  // Both fields say "two", and the type of the Ref decides what is bound: the object's Transform
  // here, its Marker below. That object comes later in the file than the one naming it, so binding
  // cannot depend on the order of the entries.
  EXPECT_EQ(m->target.get(), &s.roots()[1]->transform());
  EXPECT_EQ(m->buddy.get(), s.roots()[1]->GetComponent<Marker>());
  EXPECT_FALSE(s.roots()[1]->activeSelf());
  ASSERT_TRUE(m->coinTemplate);
  // Instantiate makes a live copy, which carries the template's value 9 and not the default 0.
  SceneObject* coin = world.Instantiate(*m->coinTemplate);
  EXPECT_EQ(coin->GetComponent<Marker>()->value, 9);
  // The same asset for every scene that names it.
  EXPECT_EQ(world.Service<Content>().Get<Tuning>("Tuning"), m->tuning.get());
}

// A scene started outside a frame (the launcher's first scene) settles a Destroy asked by its
// own objects in OnCreate before the first frame, as scenes placed at the end of a frame do.
struct Vanisher : Behaviour {
  void OnCreate() override { world().Destroy(&object()); }
  template <class F>
  static void Describe(F&) {}
};

TEST_F(ContentTest, ADestroyAskedWhileTheFirstSceneIsPlacedTakesEffectBeforeTheFirstFrame) {
  TypeRegistry::Global().Register<Vanisher>("Vanisher");
  Build({"scenes/a.json"});
  Write("scenes/a.json", R"({"name": "A", "objects": [{"id": "v", "name": "V", "components": [{"type": "Vanisher"}]}]})");
  Scene& s = world.Service<SceneManager>().StartWith(0);
  // No Step has run, so the object can only have gone inside StartWith.
  EXPECT_TRUE(s.roots().empty());
}

TEST_F(ContentTest, BadFilesNameTheFileThePathAndWhatWasExpected) {
  // Paths count array entries from 0, so the second of two objects with id "a" is reported at
  // /objects/1/id. Where the key itself is wrong, as with "valeu", the path ends in that key.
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
    // The same file is rewritten for each case while build.json stays as it is, so every LoadScene
    // has to read the scene again.
    Write("scenes/bad.json", c.scene);
    try {
      world.Service<Content>().LoadScene(0);
      // Reached only if nothing was thrown; without it, a bad file that loads would pass
      // unnoticed.
      ADD_FAILURE() << "loaded: " << c.scene;
    } catch (const ContentError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find("bad.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
  }
  // None of the failed loads may leave a half-built scene in the world.
  EXPECT_TRUE(world.scenes().empty());
}

// A registered type that is neither a component nor an asset; counts its live copies.
struct NotAnAsset : Object {
  static inline int live = 0;
  NotAnAsset() { ++live; }
  ~NotAnAsset() override { --live; }
  template <class F>
  static void Describe(F&) {}
};

TEST_F(ContentTest, AnAssetFileNamingATypeThatIsNoAssetFailsAndKeepsNothing) {
  TypeRegistry::Global().Register<NotAnAsset>("NotAnAsset");
  // The type is registered, so looking up its name succeeds and the failure has to come from the
  // check that it is an asset.
  Write("assets/Odd.json", R"({"type": "NotAnAsset"})");
  Build({"scenes/odd.json"});
  Write("scenes/odd.json", R"({"objects": [{"components": [{"type": "Marker", "fields": {"tuning": "asset:Odd"}}]}]})");
  try {
    world.Service<Content>().LoadScene(0);
    ADD_FAILURE() << "loaded";
  } catch (const ContentError& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("assets/Odd.json: at /type: type \"NotAnAsset\" is not an asset"));
  }
  // If an object was made from the file before its type was refused, it must have been destroyed
  // again.
  EXPECT_EQ(NotAnAsset::live, 0);
}

TEST_F(ContentTest, WiredCallsReachTheComponentWithTheOperation) {
  Build({"scenes/w.json"});
  // The call names the object "m" and an operation, not a component. Wire sits first on that
  // object and has no Poke, so the search has to go on to the Marker listed after it.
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
  // SetUp writes no build.json, so even asking for the count fails here.
  EXPECT_THROW(world.Service<Content>().sceneCount(), ContentError);
  Build({"scenes/a.json"});
  Write("scenes/a.json", R"({"objects": []})");
  // The list has one entry, so 0 is the only valid index.
  EXPECT_THROW(world.Service<Content>().LoadScene(3), ContentError);
}

// Runs inside the call up to its first NextFrame, then goes on once a frame. The count goes up
// before each wait, so it already stands at 1 when the call returns with the load unfinished. The
// world and the counter are held by pointer and must outlive the task.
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
  // One wait in the call itself and one in the first Step, where the task looked before the scene
  // was placed at the end of that frame. The second Step found the load done, so there was no
  // third wait.
  EXPECT_EQ(waited, 2);
  EXPECT_EQ(sm.GetSceneAt(1)->name(), "Level");
  // An additive load leaves the active scene as it was.
  EXPECT_EQ(sm.GetActiveScene()->name(), "Main");

  auto unload = sm.UnloadSceneAsync(1);
  // Like loading, unloading is only asked for at the call and is carried out by the next Step.
  EXPECT_FALSE(unload->done());
  world.Step(0.016);
  EXPECT_TRUE(unload->done());
  EXPECT_EQ(sm.sceneCount(), 1);
  // Level is gone, so 1 no longer names a loaded scene. The error comes from the call itself and
  // is not left in an operation for later.
  EXPECT_THROW(sm.UnloadSceneAsync(1), ContentError);
}

TEST_F(ContentTest, ReplacingLoadTakesEffectAtTheEndOfTheFrame) {
  Build({"scenes/main.json", "scenes/level.json"});
  Write("scenes/main.json", R"({"name": "Main", "objects": [{"name": "m"}]})");
  Write("scenes/level.json", R"({"name": "Level", "objects": [{"name": "l"}]})");
  auto& sm = world.Service<SceneManager>();
  sm.StartWith(1);
  sm.LoadScene("Main");
  // The load is asked for but not carried out: the old scene stays active until the frame ends.
  EXPECT_EQ(sm.GetActiveScene()->name(), "Level");
  world.Step(0.016);
  ASSERT_EQ(sm.sceneCount(), 1);
  EXPECT_EQ(sm.GetActiveScene()->name(), "Main");
  // Main is the first entry of build.json, so its index is 0 although it was the second scene to
  // be loaded.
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
  // Maps an object's address to the id the writer puts in its place. The lookup checks count
  // first, so asking for an unknown object adds no entry to the map.
  struct Names : json::WriteContext::Namer {
    std::map<const Object*, std::string> ids;
    std::string IdOf(const Object& o) override { return ids.count(&o) ? ids[&o] : std::string(); }
  } names;
  // buddy refers to the Marker component, so the key is the component's address and not that of
  // the scene object holding it.
  names.ids[s.roots()[1]->GetComponent<Marker>()] = "two";
  json::WriteContext ctx;
  // The context holds a plain pointer, so names has to live until the writer has returned.
  ctx.namer = &names;
  json::Document d = m->type()->writer(*m, ctx);
  EXPECT_EQ(d["value"], 12);
  EXPECT_EQ(d["buddy"], "two");
  EXPECT_TRUE(d["tuning"].is_null());
  // rfind with position 0 can match only at the start, so this tests a prefix: value is the first
  // field Describe names and has to be the first key written.
  EXPECT_EQ(json::Dump(d, json::Style::Compact).rfind("{\"value\":12,", 0), 0u) << "declaration order";
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {

using test::ContentTest;

// NestedChildren(2) gives {"children": [{"children": [{"name": "Leaf"}]}]}. Each level adds two to
// the nesting, an object and an array. The two halves grow in a loop, so making even 20000 levels
// needs no recursion here.
std::string NestedChildren(int levels) {
  std::string o = R"({"name": "Leaf"})";
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += R"({"children": [)";
    close += "]}";
  }
  return open + o + close;
}

// A number no enumerator has reached a switch without a case for it (a joint's type crashed
// the first physics step).
enum class Shape { Box = 0, Hinge = 1, Fixed = 2 };
struct Shaped : Behaviour {
  Shape shape = Shape::Box;
  template <class F>
  static void Describe(F& f) {
    f.Field("shape", &Shaped::shape);
  }
};

// Files that used to abort the process, overflow the stack or load with a wrong value: each is
// one content error naming the file and the JSON path.
TEST_F(ContentTest, HostileValuesAreContentErrorsWithThePath) {
  TypeRegistry::Global().Register<Shaped>("Shaped");
  // Used by the last case, where the bad enum value comes from an override on the child "Arm" and
  // not from a component's own fields.
  Write("templates/hinge.json", R"({"object": {"children": [{"name": "Arm", "components": [{"type": "Shaped"}]}]}})");
  // The numbers lie outside the range of their type. 4294967297 is 2^32 + 1 and would turn into a
  // plausible 1 if cut to 32 bits. 1e400 is too big for a double, while 1e39 fits a double but not
  // a float, whose largest value is about 3.4e38. NestedChildren(130) makes the file 2 * 130 + 3 =
  // 263 deep, counting the leaf and the outer object and array, which is over 256.
  struct Case {
    std::string scene;
    std::string expected;
  } cases[] = {
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"value": 1e400}}]}]})",
       "bad.json: at /objects/0/components/0/fields/value: malformed JSON: number overflow"},
      {R"({"objects": [{"position": [-1e400, 0, 0]}]})", "at /objects/0/position/0: malformed JSON: number overflow"},
      {R"({"objects": [)" + NestedChildren(20000) + "]}", "bad.json: at /objects/0/children/0/children/0/"},
      {R"({"objects": [)" + NestedChildren(130) + "]}", "nested deeper than 256 arrays and objects"},
      {R"({"objects": [{"layer": 4294967297}]})", "at /objects/0/layer: expected a layer number 0..31, got 4294967297"},
      {R"({"objects": [{"layer": 18446744073709551615}]})", "at /objects/0/layer: expected a layer number 0..31"},
      {R"({"objects": [{"layer": -1}]})", "at /objects/0/layer: expected a layer number 0..31"},
      {R"({"objects": [{"position": [1e39, 0, 0]}]})", "at /objects/0/position/0: expected a float, got 1e+39, out of range"},
      {R"({"objects": [{"scale": [1, 1, -3.5e38]}]})", "at /objects/0/scale/2: expected a float"},
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"value": 4294967297}}]}]})",
       "at /objects/0/components/0/fields/value: expected a 32-bit integer"},
      {R"({"objects": [{"name": "a", "name": "b"}]})", "bad.json: at /objects/0/name: duplicate key \"name\""},
      {R"({"objects": [], "objects": []})", "at /objects: duplicate key"},
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"value": 1, "value": 2}}]}]})",
       "at /objects/0/components/0/fields/value: duplicate key"},
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"tuning": "asset:Hot"}}]}]})",
       "bad.json: at /objects/0/components/0/fields/tuning: " + (dir / "assets/Hot.json").string() +
           ": at /fields/speed: malformed JSON: number overflow"},
      {R"({"objects": [{"components": [{"type": "Shaped", "fields": {"shape": 7}}]}]})",
       "bad.json: at /objects/0/components/0/fields/shape: expected one of the values of rd::(anonymous namespace)::Shape: "
       "0, 1, 2; got 7"},
      {R"({"objects": [{"components": [{"type": "Shaped", "fields": {"shape": -1}}]}]})",
       "at /objects/0/components/0/fields/shape: expected one of the values"},
      {R"({"objects": [{"instance": "hinge", "overrides": [{"path": "Arm", "type": "Shaped", "fields": {"shape": 3}}]}]})",
       "bad.json: at /objects/0/overrides/0/fields/shape: expected one of the values"},
  };
  Write("assets/Hot.json", R"({"type": "Tuning", "fields": {"speed": 1e400}})");
  Build({"scenes/bad.json"});
  for (const Case& c : cases) {
    // Only the start is shown, because the scene with 20000 levels is over 320000 characters long.
    SCOPED_TRACE(c.scene.substr(0, 80));
    Write("scenes/bad.json", c.scene);
    try {
      world.Service<Content>().LoadScene(0);
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr(c.expected));
      // An error in Hot.json is passed on with the place in bad.json put in front, and the
      // parser's prefix must not be doubled on the way.
      EXPECT_THAT(e.what(), testing::Not(testing::HasSubstr("malformed JSON: malformed JSON")));
    }
  }
}

TEST_F(ContentTest, MalformedFilesSayItOnce) {
  Build({"scenes/bad.json"});
  // The text is 13 characters long, so the parser runs out of input at column 14.
  Write("scenes/bad.json", R"({"objects": [)");
  try {
    world.Service<Content>().LoadScene(0);
    ADD_FAILURE() << "loaded";
  } catch (const ContentError& e) {
    // MatchesRegex has to match the whole message, hence the .* at both ends.
    EXPECT_THAT(e.what(), testing::MatchesRegex(".*/scenes/bad.json: at /: malformed JSON: parse error at line 1, column 14: .*"));
  }
}

TEST_F(ContentTest, BuildListKeysAreChecked) {
  // Each list fails on one point: an extra key, a repeated key, an entry that is not a string, a
  // root that is not an object, and text after the closing brace. The last two concern the
  // document as a whole and are reported at /.
  const struct {
    const char* list;
    const char* expected;
  } cases[] = {
      {R"({"scenes": ["scenes/a.json"], "scenez": []})", "build.json: at /scenez: unknown key of the build list"},
      {R"({"scenes": ["scenes/a.json"], "scenes": ["scenes/a.json"]})", "build.json: at /scenes: duplicate key \"scenes\""},
      {R"({"scenes": [1]})", "build.json: at /scenes/0: expected a scene file name"},
      {R"(["scenes/a.json"])", "build.json: at /: expected an object"},
      {R"({"scenes": ["scenes/a.json"]} x)", "build.json: at /: malformed JSON"},
  };
  Write("scenes/a.json", R"({"objects": []})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    Write("build.json", c.list);
    // Setting the folder again after the write starts each case from the list as it is now,
    // whatever the case before it left in Content.
    world.Service<Content>().SetFolder(dir.string());
    try {
      world.Service<Content>().sceneCount();
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr(c.expected));
    }
  }
}

// Reading the build list reads no scene file; a name is read when asked, once.
TEST_F(ContentTest, SceneNamesAreReadOnlyWhenAsked) {
  Build({"scenes/main.json", "scenes/broken.json", "scenes/level.json"});
  Write("scenes/main.json", R"({"name": "Main", "objects": []})");
  // Cut off in the middle, so parsing this file fails. The count, the start of scene 0 and the
  // search for "Main" below must all get by without it.
  Write("scenes/broken.json", R"({"name": )");
  Write("scenes/level.json", R"({"objects": []})");
  Content& content = world.Service<Content>();
  EXPECT_EQ(content.sceneCount(), 3);
  EXPECT_EQ(world.Service<SceneManager>().StartWith(0).name(), "Main");
  EXPECT_EQ(content.BuildIndexOf("Main"), 0);
  EXPECT_THROW(content.SceneName(1), ContentError);
  EXPECT_EQ(content.SceneName(2), "scenes/level.json");  // no "name": its path
  // With the file gone, the name asked for below can only come from memory.
  std::filesystem::remove(dir / "scenes/main.json");
  EXPECT_EQ(content.SceneName(0), "Main");  // remembered
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {

using test::ContentTest;

// The same loop as LoadAdditive without the count. A content error ends the task before it ever
// waits, which the test below sees as t.done() ahead of any Step.
Task<void> LoadLevel(World* w, int index) {
  auto op = w->Service<SceneManager>().LoadSceneAdditiveAsync(index);
  while (!op->done()) co_await NextFrame();
}

// A level loaded from inside a task that nobody awaits fails only that task; the scene
// manager keeps the first message so the launcher can end the run on it.
TEST_F(ContentTest, AContentErrorInsideATaskIsKeptForTheLauncher) {
  Build({"scenes/main.json", "scenes/level.json", "scenes/worse.json"});
  Write("scenes/main.json", R"({"name": "Main", "objects": []})");
  Write("scenes/level.json", R"({"objects": [{"layer": 99}]})");
  Write("scenes/worse.json", R"({"objects": 1})");
  auto& sm = world.Service<SceneManager>();
  sm.StartWith(0);
  EXPECT_FALSE(sm.firstContentError());
  // Nothing awaits t, so its error is not thrown into the test; firstContentError is how it
  // becomes known.
  Task<void> t = LoadLevel(&world, 1);
  EXPECT_TRUE(t.done());
  world.Step(0.016);
  ASSERT_TRUE(sm.firstContentError());
  EXPECT_THAT(*sm.firstContentError(), testing::HasSubstr("level.json: at /objects/0/layer: expected a layer number"));
  // Called outside a task, so this error reaches the caller directly.
  EXPECT_THROW(sm.LoadScene(2), ContentError);
  EXPECT_THAT(*sm.firstContentError(), testing::HasSubstr("level.json"));  // the first one stays
  // Main is still the one loaded scene: neither failed load added anything.
  EXPECT_EQ(sm.sceneCount(), 1);
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {

using test::ContentTest;

// A build list naming a folder or a device: an error, not an empty read or an endless one.
TEST_F(ContentTest, OnlyRegularFilesAreRead) {
  // "scenes" is the folder made by SetUp. The second entry climbs to the root of the file system,
  // where further ".." steps stay at the root, so it works from a folder up to eight levels deep.
  // /dev/zero has no end, so a reader waiting for the end of the file would never return.
  Build({"scenes", "../../../../../../../../dev/zero"});
  Content& content = world.Service<Content>();
  EXPECT_THAT([&] { content.LoadScene(0); }, testing::ThrowsMessage<ContentError>(testing::HasSubstr("not a regular file")));
  EXPECT_THAT([&] { content.LoadScene(1); }, testing::ThrowsMessage<ContentError>(testing::HasSubstr("not a regular file")));
}

}  // namespace
}  // namespace rd

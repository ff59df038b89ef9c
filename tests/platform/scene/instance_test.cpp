/*
 * Checks template files: objects placed in a scene with "instance", changed by overrides, nested
 * in one another, or named by a "template:" reference. The fixture writes the enemy and coin
 * templates, and tests add scenes and further templates before they load. Load places the scene in
 * the world so that its objects can be inspected, while LoadError builds it just to get the
 * message. Later tests cover files that change between loads, the wording of faults that cross
 * files, and the limits on depth and on the number of items.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "tests/platform/scene/content_fixture.h"

namespace rd {
namespace {

using test::ContentTest;
using test::Marker;
using testing::HasSubstr;

// Looks at direct children only, so deeper objects need nested calls. Gives the first match, or
// null if there is none; the object stays owned by its parent.
SceneObject* Child(SceneObject& o, const std::string& name) {
  for (const auto& c : o.children())
    if (c->name() == name) return c.get();
  return nullptr;
}

class InstanceTest : public ContentTest {
 protected:
  void SetUp() override {
    // Has to come first: it sets dir and makes the templates folder that the writes below go into.
    ContentTest::SetUp();
    // The root's Marker points at the hips of its own copy; ids are local to the file.
    Write("templates/enemy.json", R"({
      "object": {"id": "root", "name": "Enemy", "layer": "EnemyRagdoll", "position": [9, 9, 9],
                 "components": [{"type": "Marker", "fields": {"value": 1, "buddy": "hips", "coinTemplate": "loot"}},
                                {"type": "Marker", "fields": {"value": 100}}],
                 "children": [{"name": "Body", "children": [
                   {"id": "hips", "name": "Hips", "components": [{"type": "Marker", "fields": {"value": 2, "target": "root"}}]}]}]},
      "templates": [{"id": "loot", "name": "Loot", "components": [{"type": "Marker", "fields": {"value": 3}}]}]
    })");
    Write("templates/coin.json", R"({"object": {"name": "Coin", "components": [{"type": "Marker", "fields": {"value": 10}}]}})");
  }

  // Replaces the build list with this single scene, so index 0 is the text given here.
  Scene& Load(const std::string& scene) {
    Build({"scenes/s.json"});
    Write("scenes/s.json", scene);
    return world.Service<SceneManager>().StartWith(0);
  }

  // Returns the error message, or "loaded" if there was none, so a test compares one string either
  // way. What LoadScene returns is dropped at once and the scene is not placed in the world.
  std::string LoadError(const std::string& scene) {
    Build({"scenes/s.json"});
    Write("scenes/s.json", scene);
    try {
      world.Service<Content>().LoadScene(0);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "loaded";
  }
};

TEST_F(InstanceTest, EachInstanceIsItsOwnCopyWithItsKeysOverridesAndChildren) {
  // The references cross between entries: "watcher" is named by an override before its own entry
  // comes, and a child added to e2 points at e1.
  Scene& s = Load(R"({"objects": [
    {"instance": "enemy", "id": "e1", "name": "Enemy A", "position": [2, 0, 6], "rotation": [0, 180, 0],
     "overrides": [{"path": "", "type": "Marker", "fields": {"value": 5, "tuning": "asset:Tuning"}}]},
    {"instance": "enemy", "id": "e2", "active": false, "layer": 0, "scale": [2, 2, 2],
     "overrides": [{"path": "Body/Hips", "type": "Marker", "fields": {"value": 7, "buddy": "watcher"}}],
     "children": [{"name": "Hat", "components": [{"type": "Marker", "fields": {"buddy": "e1"}}]}]},
    {"id": "watcher", "name": "Watcher", "components": [{"type": "Marker", "fields": {"buddy": "e2", "target": "e1"}}]}
  ]})");
  ASSERT_EQ(s.roots().size(), 3u);
  SceneObject& a = *s.roots()[0];
  SceneObject& b = *s.roots()[1];
  SceneObject& watcher = *s.roots()[2];

  EXPECT_EQ(a.name(), "Enemy A");
  EXPECT_EQ(b.name(), "Enemy");  // the template's name when the instance gives none
  EXPECT_EQ(a.transform().localPosition(), Vec3(2, 0, 6));
  // The second instance gives no position, so the template's [9, 9, 9] stays.
  EXPECT_EQ(b.transform().localPosition(), Vec3(9, 9, 9));
  // Half a turn about y is the quaternion with y = sin(180 / 2 degrees) = 1 and the rest 0; the
  // tolerance covers float rounding.
  EXPECT_NEAR(a.transform().localRotation().y, 1.0f, 1e-5f);
  EXPECT_EQ(b.transform().localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(a.layer(), 4);
  EXPECT_EQ(b.layer(), 0);
  EXPECT_TRUE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());

  SceneObject* hipsA = Child(*Child(a, "Body"), "Hips");
  SceneObject* hipsB = Child(*Child(b, "Body"), "Hips");
  ASSERT_TRUE(hipsA && hipsB);
  auto* rootA = a.GetComponent<Marker>();
  auto* rootB = b.GetComponent<Marker>();
  // Overrides reach the first component of the type only, and win over the template's fields.
  EXPECT_EQ(rootA->value, 5);
  std::vector<int> values;
  // GetComponent gives one component, so the whole list is walked to see both Markers: 1 became 5,
  // while 100 was left alone.
  for (const auto& c : a.components())
    if (auto* m = dynamic_cast<Marker*>(c.get())) values.push_back(m->value);
  EXPECT_EQ(values, (std::vector<int>{5, 100}));
  EXPECT_EQ(rootB->value, 1);
  EXPECT_EQ(hipsA->GetComponent<Marker>()->value, 2);
  EXPECT_EQ(hipsB->GetComponent<Marker>()->value, 7);
  EXPECT_TRUE(rootA->tuning);
  // References inside a copy stay inside it; an override's references resolve in the scene.
  EXPECT_EQ(rootA->buddy.get(), hipsA->GetComponent<Marker>());
  EXPECT_EQ(rootB->buddy.get(), hipsB->GetComponent<Marker>());
  // "root" is an id inside enemy.json and here means the root of copy b, although the scene calls
  // that object e2.
  EXPECT_EQ(hipsB->GetComponent<Marker>()->target.get(), &b.transform());
  EXPECT_EQ(hipsB->GetComponent<Marker>()->buddy.get(), watcher.GetComponent<Marker>());
  // The instance id names the instance root in the scene.
  EXPECT_EQ(watcher.GetComponent<Marker>()->buddy.get(), rootB);
  EXPECT_EQ(watcher.GetComponent<Marker>()->target.get(), &a.transform());
  // Children are appended after the template's own, and read in the scene's ids.
  ASSERT_EQ(b.children().size(), 2u);
  EXPECT_EQ(b.children()[1]->name(), "Hat");
  EXPECT_EQ(b.children()[1]->GetComponent<Marker>()->buddy.get(), rootA);
  // The template file's own templates: one per copy, instantiable, never placed.
  ASSERT_TRUE(rootA->coinTemplate && rootB->coinTemplate);
  EXPECT_NE(rootA->coinTemplate.get(), rootB->coinTemplate.get());
  SceneObject* loot = world.Instantiate(*rootA->coinTemplate);
  EXPECT_EQ(loot->GetComponent<Marker>()->value, 3);
}

TEST_F(InstanceTest, TemplateReferencesLoadTheFileOncePerSceneLoad) {
  // Pile names the coin template from inside a template file, so the third object of the scene
  // reaches coin.json by another route than the first two.
  Write("templates/pile.json", R"({"object": {"name": "Pile", "components": [{"type": "Marker", "fields": {"coinTemplate": "template:coin"}}]}})");
  Scene& s = Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Marker", "fields": {"coinTemplate": "template:coin"}}]},
    {"name": "B", "components": [{"type": "Marker", "fields": {"coinTemplate": "template:coin"}}]},
    {"instance": "pile"}
  ]})");
  Ref<SceneObject> coin = s.roots()[0]->GetComponent<Marker>()->coinTemplate;
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->name(), "Coin");
  // Equal addresses show that one coin was built and is shared, unlike the templates listed inside
  // a template file, which each copy gets anew.
  EXPECT_EQ(s.roots()[1]->GetComponent<Marker>()->coinTemplate.get(), coin.get());
  EXPECT_EQ(s.roots()[2]->GetComponent<Marker>()->coinTemplate.get(), coin.get());
  SceneObject* made = world.Instantiate(*coin);
  EXPECT_EQ(made->GetComponent<Marker>()->value, 10);
  // The copy is live in the world even though the template it was made from is not placed there.
  EXPECT_TRUE(made->activeInHierarchy());
}

// Every load sees the files as they are at that moment: a scene or template file changed since
// the last load is built from its new text, one that no longer parses fails each load until it
// is mended.
TEST_F(InstanceTest, EachLoadReadsTheFilesAsTheyAreThen) {
  Build({"scenes/s.json"});
  const auto coin = [](int value) {
    return R"({"object": {"name": "Coin", "components": [{"type": "Marker", "fields": {"value": )" +
           std::to_string(value) + "}}]}}";
  };
  const auto scene = [](const std::string& name) {
    return R"({"objects": [{"instance": "coin"}, {"name": ")" + name + R"("}]})";
  };
  // loads is the coin's value and the second object's name, or "error". The coin file from SetUp
  // holds 10, so the first step gives "10 First" before any step has touched that file. One file
  // changes per step, so a wrong result points at the file whose old text was used.
  const struct {
    const char* file;
    std::string text;
    const char* loads;
  } steps[] = {
      {"scenes/s.json", scene("First"), "10 First"},
      {"templates/coin.json", coin(10), "10 First"},
      {"templates/coin.json", coin(11), "11 First"},
      {"templates/coin.json", "{\"object\": ", "error"},
      {"templates/coin.json", coin(12), "12 First"},
      {"scenes/s.json", scene("Second"), "12 Second"},
      {"scenes/s.json", "[", "error"},
      {"scenes/s.json", scene("Third"), "12 Third"},
  };
  Content& content = world.Service<Content>();
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.file) + " <- " + step.text);
    Write(step.file, step.text);
    // The second load follows with no write in between, so a result and an error alike must repeat
    // unchanged.
    for (int twice = 0; twice < 2; ++twice) {
      std::string loaded;
      try {
        // The loaded scene is owned here and destroyed at the end of the try block; it does not
        // enter the world.
        const std::unique_ptr<LoadedScene> s = content.LoadScene(0);
        loaded = std::to_string(s->roots[0]->GetComponent<Marker>()->value) + " " + s->roots[1]->name();
      } catch (const ContentError&) {
        loaded = "error";
      }
      EXPECT_EQ(loaded, step.loads);
    }
  }
}

TEST_F(InstanceTest, NestedInstancesAndOverridesThroughThem) {
  // Hips has value 2 in enemy.json. This file makes it 20 for Left, and the scene below makes that
  // 30.
  Write("templates/squad.json", R"({"object": {"name": "Squad", "children": [
    {"instance": "enemy", "name": "Left", "overrides": [{"path": "Body/Hips", "type": "Marker", "fields": {"value": 20}}]},
    {"instance": "enemy", "name": "Right"}]}})");
  // Override paths use the names given by the squad file, so "Left" and "Right" work although both
  // objects come from a template named Enemy. The first path passes through both instances, squad
  // and enemy, to reach Hips.
  Scene& s = Load(R"({"objects": [{"instance": "squad", "overrides": [
    {"path": "Left/Body/Hips", "type": "Marker", "fields": {"value": 30}},
    {"path": "Right", "type": "Marker", "fields": {"value": 40}}]}]})");
  SceneObject& squad = *s.roots()[0];
  SceneObject* left = Child(squad, "Left");
  SceneObject* right = Child(squad, "Right");
  ASSERT_TRUE(left && right);
  EXPECT_EQ(Child(*Child(*left, "Body"), "Hips")->GetComponent<Marker>()->value, 30);  // the outer file wins
  // Overrides on Left must not leak into Right, which is built from the same template file.
  EXPECT_EQ(Child(*Child(*right, "Body"), "Hips")->GetComponent<Marker>()->value, 2);
  EXPECT_EQ(right->GetComponent<Marker>()->value, 40);
  EXPECT_EQ(left->GetComponent<Marker>()->buddy.get(), Child(*Child(*left, "Body"), "Hips")->GetComponent<Marker>());
}

// A fault inside a template file names the scene, where the instance is, the template file
// and the path inside it.
TEST_F(InstanceTest, FaultsNameTheFilesAndPaths) {
  Write("templates/bad_field.json", R"({"object": {"children": [{"components": [{"type": "Marker", "fields": {"value": "x"}}]}]}})");
  Write("templates/no_object.json", R"({"templates": []})");
  Write("templates/dup.json", R"({"object": {}, "object": {}})");
  // loop_a holds loop_b as a child, and loop_b is itself an instance of loop_a. The circle closes
  // in loop_b.json, so that is the file the message names.
  Write("templates/loop_a.json", R"({"object": {"children": [{"instance": "loop_b"}]}})");
  Write("templates/loop_b.json", R"({"object": {"instance": "loop_a"}})");
  // The id is local to this file: a scene that refers to "inner" must not find it, even with an
  // instance of the template present.
  Write("templates/private.json", R"({"object": {"id": "inner"}})");
  // Each file stays far below the parser's limit; together they pass the object depth limit.
  auto chain = [](std::string inner) {
    // Each file wraps its inner object in 100 others. As text that is 2 * 100 + 2 = 202 nested
    // arrays and objects, below 256. With leaf placed inside deeper there are 100 + 101 = 201
    // levels of objects, above 128.
    for (int i = 0; i < 100; ++i) inner = R"({"children": [)" + inner + "]}";
    return "{\"object\": " + inner + "}";
  };
  Write("templates/leaf.json", chain(R"({"name": "Leaf"})"));
  Write("templates/deeper.json", chain(R"({"instance": "leaf"})"));
  // message is a part of the whole text. The fault in bad_field.json is therefore checked by two
  // cases, one for the place of the instance in the scene and one for the place inside the
  // template file.
  struct Case {
    const char* scene;
    const char* message;
  } cases[] = {
      {R"({"objects": [{"instance": "ghost"}]})", "s.json: at /objects/0/instance: no template \"ghost\""},
      {R"({"objects": [{"instance": "../assets/Tuning"}]})", "at /objects/0/instance: template name"},
      {R"({"objects": [{"instance": 4}]})", "at /objects/0/instance: expected a string"},
      {R"({"objects": [{"instance": "enemy", "components": []}]})", "at /objects/0/components: unknown key of an instance"},
      {R"({"objects": [{"name": "x", "children": [{"instance": "bad_field"}]}]})",
       "s.json: at /objects/0/children/0: in instance of \"bad_field\": "},
      {R"({"objects": [{"instance": "bad_field"}]})",
       "templates/bad_field.json: at /object/children/0/components/0/fields/value: expected a 32-bit integer"},
      {R"({"objects": [{"instance": "no_object"}]})", "templates/no_object.json: at /: a template file needs an \"object\""},
      {R"({"objects": [{"instance": "dup"}]})", "templates/dup.json: at /object: duplicate key \"object\""},
      {R"({"objects": [{"instance": "loop_a"}]})",
       "templates/loop_b.json: at /object/instance: template \"loop_a\" contains an instance of itself (loop_a -> loop_b -> loop_a)"},
      {R"({"objects": [{"instance": "deeper"}]})", "objects nested deeper than 128 levels"},
      {R"({"objects": [{"instance": "private"}, {"components": [{"type": "Marker", "fields": {"buddy": "inner"}}]}]})",
       "at /objects/1/components/0/fields/buddy: no object with id \"inner\""},
      {R"({"objects": [{"instance": "enemy", "overrides": [{"path": "Body/Knee", "type": "Marker"}]}]})",
       "at /objects/0/overrides/0/path: no object \"Body/Knee\" in template \"enemy\" (no child \"Knee\" under \"Body\")"},
      {R"({"objects": [{"instance": "enemy", "overrides": [{"path": "Body", "type": "Marker"}]}]})",
       "at /objects/0/overrides/0/type: object \"Body\" has no Marker to override"},
      {R"({"objects": [{"instance": "enemy", "overrides": [{"type": "Nope"}]}]})",
       "at /objects/0/overrides/0/type: unknown component type \"Nope\""},
      {R"({"objects": [{"instance": "enemy", "overrides": [{"type": "Marker", "fields": {"value": 1.5}}]}]})",
       "s.json: at /objects/0/overrides/0/fields/value: expected a 32-bit integer"},
      {R"({"objects": [{"instance": "enemy", "overrides": [{"type": "Marker", "feilds": {}}]}]})",
       "at /objects/0/overrides/0/feilds: unknown key of an override"},
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"coinTemplate": "template:ghost"}}]}]})",
       "s.json: at /objects/0/components/0/fields/coinTemplate: no template \"ghost\""},
      {R"({"objects": [{"components": [{"type": "Marker", "fields": {"coinTemplate": "template:bad_field"}}]}]})",
       "s.json: at /objects/0/components/0/fields/coinTemplate: in template \"bad_field\": "},
      {R"({"objects": [{"id": "template:x"}]})", "at /objects/0/id: ids starting with"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    EXPECT_THAT(LoadError(c.scene), HasSubstr(c.message));
  }
  // LoadError places nothing by itself, and no failed load may have left a scene behind.
  EXPECT_TRUE(world.scenes().empty());
}

// Instances multiply their templates: the objects, components and overrides one load makes are
// counted as each is about to be made, so a fan-out far past the limit stops at the limit (it
// used to end in bad_alloc) and names the instance path down to the item that crossed it.
TEST_F(InstanceTest, ExpansionStopsAtTheLimitNamingWhereItCrossed) {
  // The counts below are worked out for exactly this limit, so a change of it has to stop the
  // build here until they are worked out again.
  static_assert(Content::kMaxSceneItems == 100000, "the cases below add up to the limit");
  // repeat("{}", 3) gives "{}, {}, {}", the entries of a JSON array without its brackets.
  auto repeat = [](const std::string& item, int n) {
    std::string list;
    for (int i = 0; i < n; ++i) list += (i ? ", " : "") + item;
    return list;
  };
  // k1000 makes 1,000 items: its root and 999 children.
  Write("templates/k1000.json", "{\"object\": {\"children\": [" + repeat("{}", 999) + "]}}");
  // f1 .. f7, each instancing the next ten times: 1.1 * 10^7 objects if nothing stopped it.
  for (int i = 1; i <= 7; ++i) {
    // f7 ends the chain with plain objects. That makes only eight levels of objects, so the depth
    // limit of 128 is not reached and the count alone has to stop the expansion.
    const std::string next = i < 7 ? "{\"instance\": \"f" + std::to_string(i + 1) + "\"}" : "{}";
    Write("templates/f" + std::to_string(i) + ".json", "{\"object\": {\"children\": [" + repeat(next, 10) + "]}}");
  }
  // 100 * 1000 = 100000 items, exactly the limit, which still loads; one more object is refused.
  const std::string hundred = repeat(R"({"instance": "k1000"})", 100);
  // 99000 items, which leaves room for 1000 more of mixed kinds.
  const std::string ninetyNine = repeat(R"({"instance": "k1000"})", 99);
  // After the 99000, one object makes 99001 and its components 0 to 998 fill up to 100000, so
  // component 999 is refused. In the override case the hundredth instance has used up the limit,
  // so the override is one too many. In the reference case the object, its component and the
  // template's root make 99003, children 0 to 996 fill the rest, and child 997 is refused.
  struct Case {
    std::string scene;
    const char* where;  // null: loads
    const char* inner = "";
  } cases[] = {
      {"{\"objects\": [" + hundred + "]}", nullptr},
      {"{\"objects\": [" + hundred + ", {}]}", "s.json: at /objects/100: the scene expands to more than 100000 objects"},
      {"{\"objects\": [" + ninetyNine + R"(, {"components": [)" + repeat(R"({"type": "Marker"})", 1000) + "]}]}",
       "s.json: at /objects/99/components/999: the scene expands to more than 100000 objects, components and overrides"},
      {"{\"objects\": [" + ninetyNine + R"(, {"instance": "k1000", "overrides": [{"type": "Marker"}]}]})",
       "s.json: at /objects/99/overrides/0: the scene expands"},
      // A template reference builds its file once, and that counts too.
      {"{\"objects\": [" + ninetyNine + R"(, {"components": [{"type": "Marker", "fields": {"coinTemplate": "template:k1000"}}]}]})",
       "s.json: at /objects/99/components/0/fields/coinTemplate: in template \"k1000\": ",
       "templates/k1000.json: at /object/children/997: the scene expands"},
      {R"({"templates": [{"instance": "f1"}]})", "s.json: at /templates/0: in instance of \"f1\": ",
       "templates/f7.json: at /object/children/"},
      {R"({"objects": [{"name": "Crowd", "children": [{"instance": "f1"}]}]})",
       "s.json: at /objects/0/children/0: in instance of \"f1\": ", "in instance of \"f7\": "},
  };
  for (const Case& c : cases) {
    // The large scenes run to thousands of characters, so the trace keeps both ends: cases that
    // share the same long start differ at the end.
    SCOPED_TRACE(c.scene.size() > 120 ? c.scene.substr(0, 60) + " ... " + c.scene.substr(c.scene.size() - 60) : c.scene);
    const std::string error = LoadError(c.scene);
    if (!c.where) {
      // Reaching the limit is allowed; only going past it is an error.
      EXPECT_EQ(error, "loaded");
      continue;
    }
    EXPECT_THAT(error, HasSubstr(c.where));
    // The place in the scene and the place deep in the templates are parts of one message, so a
    // fan-out case has to show both ends of the chain.
    EXPECT_THAT(error, HasSubstr(c.inner));
    EXPECT_THAT(error, HasSubstr("the scene expands to more than 100000"));
  }
}

}  // namespace
}  // namespace rd

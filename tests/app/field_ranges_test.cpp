// The declared ranges of the game's numeric fields, as a scene file meets them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/check_content.h"
#include "app/launcher.h"
#include "app/types.h"
#include "tests/app/content_folder.h"
#include "platform/core/registry.h"
#include "platform/json/json.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using json::Document;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FieldRangesTest : public test::ContentFolderTest {
 protected:
  void SetUp() override {
    RegisterAllTypes();
    ContentFolderTest::SetUp();
    Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  }
  // One object "Box/Thing" holding one component of `type` with `fields`.
  void WriteScene(const std::string& type, const std::string& fields) {
    Write("scenes/a.json", R"({"objects": [{"name": "Box", "children": [{"name": "Thing", "components": [{"type": ")" +
                               type + R"(", "fields": )" + fields + "}]}]}]}");
  }

  // A fresh object of `info` reads `fields` as a scene file's would be read; "" when it loads.
  static std::string ReadFields(const TypeInfo& info, const Document& fields) {
    std::unique_ptr<Object> o = info.create();
    json::ReadContext ctx(json::ReadOptions{true});
    if (info.reader(*o, fields, ctx)) return "";
    return ctx.error().path + ": " + ctx.error().message;
  }

};

// The values that hung, crashed or left a level unfinishable, each refused with its place.
TEST_F(FieldRangesTest, ValuesThatBreakPlayAreRefusedWithThePlaceAndTheRange) {
  const struct {
    const char* type;
    const char* field;
    const char* value;
    const char* range;  // what the message says the field must be
    const char* got;
  } cases[] = {
      {"FieldOfView", "meshResolution", "1e5", "within [0, 10]", "100000.0"},
      {"FieldOfView", "edgeResolveIterations", "2147483647", "within [0, 32]", "2147483647"},
      {"Loot", "_count", "100000", "within [0, 100]", "100000"},
      {"DashLine", "_dotsCount", "2147483647", "within [0, 1000]", "2147483647"},
      {"DashBehaviour", "_dashSpeed", "0", "within [0.01, 10000]", "0"},
      {"DashBehaviour", "_dashSpeed", "1e-30", "within [0.01, 10000]", "1e-30"},
      {"DashBehaviour", "_dashDistance", "0", "within [0.01, 1000]", "0"},
      {"DashBehaviour", "_dashDistance", "-5", "within [0.01, 1000]", "-5"},
      {"DashBehaviour", "_dashDistance", "3.4e38", "within [0.01, 1000]", "3.4e+38"},
      {"DashBehaviour", "_dashCooldown", "3.4e38", "within [0, 60]", "3.4e+38"},
      {"Health", "_health", "3.4e38", "within [0.01, 1000000]", "3.4e+38"},
      {"Damaging", "_damage", "0", "within [0.01, 1000000]", "0"},
      {"Damaging", "_damage", "-50", "within [0.01, 1000000]", "-50"},
      {"DamagingArm", "Damage", "-50", "within [0.01, 1000000]", "-50"},
      {"SphereCollider", "radius", "3.4e38", "within [0, 10000]", "3.4e+38"},
      {"CapsuleCollider", "height", "3.4e38", "within [0, 10000]", "3.4e+38"},
      {"SlingBehaviour", "_maxDistance", "0", "within [0.01, 1000]", "0"},
      {"SlingBehaviour", "_maxDistance", "1e30", "within [0.01, 1000]", "1e+30"},
      {"SlingBehaviour", "_moveSpeed", "-1", "within [0.01, 10000]", "-1"},
      {"SlingBehaviour", "_deadZoneRadius", "0", "within [0.01, 1000]", "0"},
      {"SlingBehaviour", "_deadZoneRadius", "-1", "within [0.01, 1000]", "-1"},
      {"SlowMotion", "_slowFactor", "0", "within [0.001, 10]", "0"},
      {"SlowMotion", "_slowFactor", "-1", "within [0.001, 10]", "-1"},
      {"SlowMotion", "_slowDuration", "3.4e38", "within [0, 60]", "3.4e+38"},
      {"PlayerTransporter", "_fadeDuration", "-1", "within [0, 60]", "-1"},
      {"PlayerTransporter", "_lookAtExitDuration", "1e9", "within [0, 60]", "1000000000.0"},
      {"MoneyStack", "value", "-5", "within [0, 1000000]", "-5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.value);
    WriteScene(c.type, std::string(R"({")") + c.field + R"(": )" + c.value + "}");
    EXPECT_EQ(Check(), kContent);
    EXPECT_THAT(err, testing::HasSubstr("scenes/a.json: at /objects/0/children/0/components/0/fields/" + std::string(c.field) +
                                        ": must be " + c.range + ", got " + c.got + " (in Box/Thing, a " + c.type + ")"));
  }
  // A vector's range holds for each component, and the path names the one outside it.
  WriteScene("BoxCollider", R"({"size": [1, 3.4e38, 1]})");
  EXPECT_EQ(Check(), kContent);
  EXPECT_THAT(err, testing::HasSubstr("/components/0/fields/size/1: must be within [0, 10000], got 3.4e+38 (in Box/Thing, a BoxCollider)"));
}

// Each declared range, for every registered type: both ends load (0.01 as a float is a little
// below 0.01, yet passes), and a value just outside an end is refused by the range.
TEST_F(FieldRangesTest, EveryRangeTakesItsEndsAndRefusesBeyondThem) {
  int checked = 0;
  for (const TypeInfo* info : TypeRegistry::Global().All()) {
    if (!info->create || !info->reader || !info->writer) continue;
    json::WriteContext wctx;
    const Document defaults = info->writer(*info->create(), wctx);
    for (const FieldName& range : info->ranges) {
      SCOPED_TRACE(info->name + "." + range.name);
      ASSERT_TRUE(defaults.contains(range.name));
      const Document& d = defaults[range.name];
      const bool integral = d.is_number_integer() || (d.is_array() && !d.empty() && d[0].is_number_integer());
      auto value = [&](double v) {
        const Document one = integral ? Document(static_cast<long long>(v)) : Document(v);
        return Document{{range.name, d.is_array() ? Document(std::vector<Document>(d.size(), one)) : one}};
      };
      auto beyond = [&](double end) { return integral ? 1.0 : 1e-3 * std::max(1.0, std::abs(end)); };
      EXPECT_EQ(ReadFields(*info, value(range.min)), "");
      EXPECT_EQ(ReadFields(*info, value(range.max)), "");
      EXPECT_THAT(ReadFields(*info, value(range.min - beyond(range.min))), testing::HasSubstr(": must be within ["));
      EXPECT_THAT(ReadFields(*info, value(range.max + beyond(range.max))), testing::HasSubstr(": must be within ["));
      ++checked;
    }
  }
  EXPECT_GT(checked, 60);  // the registry carries the game's ranges, not an empty list
}

// What a component holds before any file sets it is itself a value its range accepts, so
// leaving a field out never means less than writing its default.
TEST_F(FieldRangesTest, EveryDefaultLiesInsideItsRange) {
  for (const TypeInfo* info : TypeRegistry::Global().All()) {
    if (!info->create || !info->reader || !info->writer) continue;
    SCOPED_TRACE(info->name);
    json::WriteContext wctx;
    Document defaults = info->writer(*info->create(), wctx);
    Document ranged = Document::object();
    for (const FieldName& range : info->ranges) {
      // A range on anything but a number or numbers is a slip in the declaration.
      const Document& d = defaults[range.name];
      bool numbers = d.is_number();
      if (d.is_array()) {
        numbers = !d.empty();
        for (const Document& e : d) numbers = numbers && e.is_number();
      }
      EXPECT_TRUE(numbers) << range.name << " declares a range but holds " << d.dump();
      ranged[range.name] = d;
    }
    EXPECT_EQ(ReadFields(*info, ranged), "");
  }
}

// A shipped level with one broken value: the check names the level, the template the value
// sits in, the JSON path there and the range.
TEST_F(FieldRangesTest, CheckContentNamesTheBrokenValueOfAShippedLevel) {
  const char* shipped = std::getenv("RAGDASH_CONTENT");
  ASSERT_NE(shipped, nullptr) << "RAGDASH_CONTENT names the content folder";
  fs::remove_all(dir);
  fs::copy(shipped, dir, fs::copy_options::recursive);
  ASSERT_EQ(Check(), kOk) << err;
  Document player = Document::parse(ReadAll(dir / "templates/dash_player.json"));
  std::string path;
  std::function<bool(Document&, const std::string&)> find = [&](Document& d, const std::string& at) {
    if (d.is_object()) {
      if (d.contains("_dashSpeed")) {
        d["_dashSpeed"] = 0;
        path = at + "/_dashSpeed";
        return true;
      }
      for (auto it = d.begin(); it != d.end(); ++it)
        if (find(it.value(), at + "/" + it.key())) return true;
    } else if (d.is_array()) {
      for (std::size_t i = 0; i < d.size(); ++i)
        if (find(d[i], at + "/" + std::to_string(i))) return true;
    }
    return false;
  };
  ASSERT_TRUE(find(player, ""));
  Write("templates/dash_player.json", player.dump(2));
  EXPECT_EQ(Check(), kContent);
  EXPECT_THAT(err, testing::MatchesRegex(".*scenes/level_[0-9]+.json: at /objects/[0-9]+: in instance of \"dash_player\": .*"
                                         "templates/dash_player.json: at " + path +
                                         ": must be within \\[0.01, 10000\\], got 0 \\(in Player.*, a DashBehaviour\\)\n"));
}

}  // namespace
}  // namespace rd::app

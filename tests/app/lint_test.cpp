// The linter on the shipped content and on copies of its first level, each broken in one way a
// designer could break it.

#include "app/tools/lint.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/launcher.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Binary mode keeps the bytes unchanged, so a level saved here can be written back as it was. A
// file that can't be opened reads as empty text.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Rewinds first because the linter leaves the position at the end of what it wrote. Closing the
// file also deletes it, as it comes from tmpfile, so the handle is dead afterwards.
std::string ReadBack(std::FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

// Each test works on its own copy of the content under `root`. Edit changes that copy, Run lints
// it and fills `doc`, and Errors reads `doc`, so it must come after Run.
class LintTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* shipped = std::getenv("RAGDASH_CONTENT");
    ASSERT_NE(shipped, nullptr) << "RAGDASH_CONTENT names the content folder";
    // The process id keeps test processes running at the same time out of each other's copy. Tests
    // within one process reuse the path, so it is cleared before copying.
    root = fs::temp_directory_path() / ("rd-lint-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::copy(shipped, root, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root); }

  // The output stream is a temporary, so it closes at the end of its statement and the change is
  // on disk before a following Run.
  void Edit(const std::string& rel, const std::function<void(Json&)>& change) {
    Json doc = Json::parse(Read(root / rel));
    change(doc);
    std::ofstream(root / rel) << doc.dump(1);
  }

  // Runs the linter with --json; the findings land in `doc`.
  int Run() {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = tools::Lint(root.string(), /*json=*/true, out, err);
    const std::string text = ReadBack(out);
    errText = ReadBack(err);
    // Output that isn't JSON gives a discarded value instead of an exception, so the exit code
    // still gets back to the test.
    doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    return code;
  }

  std::vector<Json> Errors() const {
    std::vector<Json> errors;
    for (const Json& f : doc["findings"])
      if (f["severity"] == "error") errors.push_back(f);
    return errors;
  }

  fs::path root;
  Json doc;
  std::string errText;
};

TEST_F(LintTest, TheShippedLevelsHaveNoError) {
  EXPECT_EQ(Run(), kOk) << doc.dump(1);
  EXPECT_EQ(doc["levels"], 9);
  EXPECT_EQ(doc["errors"], 0) << doc.dump(1);
}

// Level 1: /objects/5 is "Sectors"; Sector 1 holds Start, Enemy 1-1 (-1.5, 0, 7.4), Enemy 1-2
// (1.5, 0, 11) and Exit.
Json& Sector(Json& level, int i) { return level["objects"][5]["children"][i]["children"]; }

TEST_F(LintTest, EachBrokenCopyOfALevelGivesItsOneError) {
  struct Case {
    const char* what;
    const char* file;  // the file broken
    std::function<void(Json&)> brake;
    const char* rule;
    const char* object;  // of the error; "" when the content check names no object
    const char* where;   // the file and JSON path the error names (a suffix of the file is enough)
  };
  // Sector 1 starts with children 0 to 3, so an object pushed onto it becomes child 4, the index
  // the watcher case expects. The wall stands exactly where Enemy 1-2 does, yet the error must
  // name the enemy, child 2.
  const Case cases[] = {
      {"a target in a wall", "scenes/level_1.json",
       [](Json& l) { Sector(l, 0).push_back({{"instance", "wall"}, {"name", "Wall"}, {"position", {1.5, 0, 11}}}); },
       "inside-solid", "Sectors/Sector 1/Enemy 1-2", "/objects/5/children/0/children/2"},
      {"a sector without targets", "scenes/level_1.json",
       [](Json& l) {
         // Everything except the start and exit is dropped, whatever kind of target it is. Index 2
         // is the sector named "Sector 3".
         Json kept = Json::array();
         for (Json& child : Sector(l, 2))
           if (child["instance"] == "sector_start" || child["instance"] == "sector_exit") kept.push_back(child);
         Sector(l, 2) = kept;
       },
       "no-targets", "Sectors/Sector 3", "/objects/5/children/2"},
      {"a target whose trigger the dashes never enter", "scenes/level_1.json",
       [](Json& l) {
         // The outer braces make a list holding one override object. Its center lifts the collider
         // of Enemy 1-1 to a height of 6.
         Sector(l, 0)[1]["overrides"] = {{{"path", ""}, {"type", "BoxCollider"}, {"fields", {{"center", {0, 6, 0}}}}}};
       },
       "unreachable", "Sectors/Sector 1/Enemy 1-1", "/objects/5/children/0/children/1"},
      {"a sector without its exit", "scenes/level_1.json",
       [](Json& l) { Sector(l, 0).erase(3); }, "content", "", "scenes/level_1.json"},
      {"the level order broken", "assets/SaveData.json",
       [](Json& s) { s["fields"]["saveDataWrapper"]["levelsData"]["LevelInfos"][2]["levelSceneIndex"] = 2; }, "content",
       "", "/fields/saveDataWrapper/levelsData/LevelInfos/2/levelSceneIndex"},
      {"a vision cone over a start point", "scenes/level_1.json",
       [](Json& l) { Sector(l, 0).push_back({{"instance", "watcher"}, {"name", "Watcher"}, {"position", {0, 0.5, -3}}}); },
       "cone-on-start", "Sectors/Sector 1/Watcher", "/objects/5/children/0/children/4"},
  };
  const std::string pristine = Read(root / "scenes/level_1.json"), save = Read(root / "assets/SaveData.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are restored whichever one the case breaks; otherwise the previous case's damage
    // would show up as a second error.
    std::ofstream(root / "scenes/level_1.json") << pristine;
    std::ofstream(root / "assets/SaveData.json") << save;
    Edit(c.file, c.brake);
    EXPECT_EQ(Run(), kContent);
    const std::vector<Json> errors = Errors();
    // Guards errors[0] below, and moves on instead of ending the test so the remaining cases still
    // run.
    if (errors.size() != 1u) {
      ADD_FAILURE() << errors.size() << " errors: " << doc.dump(1);
      continue;
    }
    const Json& e = errors[0];
    EXPECT_EQ(e["rule"], c.rule) << e.dump();
    EXPECT_EQ(e["object"], c.object) << e.dump();
    // An error without a JSON path is matched by its file alone; otherwise the text reads like
    // "scenes/level_1.json: at /objects/5/children/2".
    const std::string where = e["file"].get<std::string>() + (e["path"] == "" ? "" : ": at " + e["path"].get<std::string>());
    EXPECT_NE(where.find(c.where), std::string::npos) << e.dump();
    EXPECT_NE(where.find(c.file), std::string::npos) << e.dump();
  }
}

TEST_F(LintTest, ATrapAcrossTheOnlyWayIsAWarningAndOneOnAStartAnError) {
  // A spinning bar whose hub sits on the line from the start to Enemy 1-1 crosses it at every
  // angle; one at the start point reaches the player there.
  Edit("scenes/level_1.json", [](Json& l) {
    // The hub keeps the enemy's direction from the origin: -0.6 / 3 = -0.2, against -1.5 / 7.4,
    // about -0.203.
    Sector(l, 0).push_back({{"instance", "spin_trap"}, {"name", "Spin"}, {"position", {-0.6, 0, 3}}});
  });
  EXPECT_EQ(Run(), kOk) << doc.dump(1);
  // Other levels may carry warnings of their own, so only findings in the edited level are
  // counted.
  std::vector<Json> level1;
  for (const Json& f : doc["findings"])
    if (f["file"].get<std::string>().find("level_1.json") != std::string::npos) level1.push_back(f);
  ASSERT_EQ(level1.size(), 1u) << doc.dump(1);
  EXPECT_EQ(level1[0]["severity"], "warning");
  EXPECT_EQ(level1[0]["rule"], "trap-blocks-path");
  EXPECT_EQ(level1[0]["object"], "Sectors/Sector 1/Spin/Arm");

  // The file still holds the first edit, so back() is the trap added above. Moving it replaces the
  // warning with an error, which also changes the exit code.
  Edit("scenes/level_1.json", [](Json& l) { Sector(l, 0).back()["position"] = {1, 0, 0}; });
  EXPECT_EQ(Run(), kContent);
  const std::vector<Json> errors = Errors();
  ASSERT_EQ(errors.size(), 1u) << doc.dump(1);
  EXPECT_EQ(errors[0]["rule"], "trap-on-start");
}

TEST_F(LintTest, AValueTheComponentWouldRefuseIsFoundWithoutRunning) {
  Edit("scenes/level_1.json", [](Json& l) {
    // The override reaches into the instance by child path, so the error names the Blade child
    // rather than Saw itself.
    Sector(l, 0).push_back({{"instance", "saw_trap"},
                            {"name", "Saw"},
                            {"position", {6, 0, 14}},
                            {"overrides", {{{"path", "Blade"}, {"type", "Trap"}, {"fields", {{"_moveBackSpeed", 0}}}}}}});
  });
  EXPECT_EQ(Run(), kContent);
  const std::vector<Json> errors = Errors();
  ASSERT_EQ(errors.size(), 1u) << doc.dump(1);
  EXPECT_EQ(errors[0]["rule"], "refused-value");
  EXPECT_EQ(errors[0]["object"], "Sectors/Sector 1/Saw/Blade");
}

}  // namespace
}  // namespace rd::app

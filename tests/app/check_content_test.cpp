/*
 * Runs the content check over small content folders written on the spot and compares its exit
 * code, standard output and error text. The fixture lays down a valid build list, one template and
 * two scenes; a test then overwrites the files it wants to break and calls `Check`, whose argument
 * selects the text report (false) or the JSON one (true), before reading `out` and `err`. The
 * table-driven tests reuse one folder for all their cases, so a file that a case does not rewrite
 * keeps its earlier content. Expected messages are matched as substrings, while a passing case
 * must leave the error text empty.
 */
#include "app/check_content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/launcher.h"
#include "tests/app/content_folder.h"
#include "platform/json/json.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;

class CheckContentTest : public test::ContentFolderTest {
 protected:
  // The base SetUp runs first, so what is written here goes on top of whatever it prepares. These
  // files must pass the check as they stand: tests that overwrite only some of them rely on the
  // rest raising no error of their own.
  void SetUp() override {
    ContentFolderTest::SetUp();
    fs::create_directories(dir / "templates");
    // The position in this list is the build index, so a.json is 0 and b.json is 1, the numbers
    // that open the report lines.
    Write("build.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
    // Two objects with one ExampleLogger each, parent and child, so each use of the template adds
    // 2 objects and 2 loggers to a scene's count.
    Write("templates/greeter.json", R"({"object": {"name": "Greeter", "components": [{"type": "ExampleLogger"}],
      "children": [{"name": "Voice", "components": [{"type": "ExampleLogger"}]}]}})");
    // The second instance brings a child of its own, which joins the template's Voice instead of
    // replacing it: 2 objects from the first instance and 3 from the second.
    Write("scenes/a.json", R"({"name": "A", "objects": [{"instance": "greeter"}, {"instance": "greeter", "children": [{"name": "Hat"}]}]})");
    // This scene has no name on purpose: the report then falls back to its path, scenes/b.json.
    Write("scenes/b.json", R"({"objects": [{"name": "Empty"}]})");
  }

  // A level scene with one sector, the least the level list may name.
  static std::string Level(const std::string& name) {
    // The name is spliced in as raw text between its two quotes, so it must hold no quote or
    // backslash. The start point and the exit are both needed: the check rejects a listed level
    // whose sector lacks an active one of either.
    return R"({"name": ")" + name + R"(", "objects": [{"name": "Sectors", "components": [{"type": "LevelSectorsProvider"}],
      "children": [{"name": "Sector 1", "components": [{"type": "LevelSector"}], "children": [
        {"name": "Start", "components": [{"type": "SectorStartPoint"}]},
        {"name": "Exit", "components": [{"type": "SectorExit"}]}]}]}]})";
  }
};

TEST_F(CheckContentTest, CountsTheExpandedObjectsOfEveryScene) {
  // A fatal assertion, since comparing the report makes no sense after a failed check; the
  // streamed error text shows why it failed.
  ASSERT_EQ(Check(false), kOk) << err;
  // Scene A expands to 2 + 3 = 5 objects, but Hat carries no component, so the loggers stay at 2 +
  // 2 = 4. A scene without components ends its line after the object count.
  EXPECT_EQ(out, "0 A: 5 objects, ExampleLogger 4\n1 scenes/b.json: 1 objects\n");
  ASSERT_EQ(Check(true), kOk) << err;
  json::Document doc;
  ASSERT_TRUE(json::Parse(out, doc));
  // Comparing parsed documents leaves the report's whitespace free. A scene without components
  // still has the key, with an empty object as its value.
  EXPECT_EQ(doc, json::Document::parse(R"({"scenes": [
    {"index": 0, "name": "A", "objects": 5, "components": {"ExampleLogger": 4}},
    {"index": 1, "name": "scenes/b.json", "objects": 1, "components": {}}]})"));
}

TEST_F(CheckContentTest, StopsAtTheFirstContentErrorWithItsMessage) {
  // Replaces the fixture's template with one whose string field holds a number. The scene files
  // stay valid, so the error can surface only through an instance of the template.
  Write("templates/greeter.json", R"({"object": {"components": [{"type": "ExampleLogger", "fields": {"startMessage": 1}}]}})");
  EXPECT_EQ(Check(true), kContent);
  // A failed check prints no partial report, in JSON mode either.
  EXPECT_EQ(out, "");
  // The message is a chain: first the place of the instance in the scene, then the place of the
  // bad field in the template. Object 1 uses the same template, but the error is reported at
  // object 0, the first to be expanded.
  EXPECT_THAT(err, testing::HasSubstr("scenes/a.json: at /objects/0: in instance of \"greeter\": "));
  EXPECT_THAT(err, testing::HasSubstr("templates/greeter.json: at /object/components/0/fields/startMessage: expected a string"));
}

TEST_F(CheckContentTest, ASoundClipNamedWithoutItsFileIsAContentErrorWithItsPlace) {
  fs::create_directories(dir / "audio");
  // Four bytes are no playable sound, yet the cases naming this clip pass: the check asks for the
  // file and does not decode it.
  Write("audio/hit.wav", "RIFF");
  // The template's own clip exists, so in the override case the missing clip can come only from
  // the override, and the error must point there.
  Write("templates/bell.json", R"({"object": {"name": "Bell", "components": [{"type": "SoundSource", "fields": {"clip": "hit"}}]}})");
  struct Case {
    const char* what;
    const char* sceneB;
    int code;
    const char* err;  // a line of the error output, or "" for none
  };
  // In the last case audio/../audio/hit.wav would lead to a file that exists; the name is still
  // refused, because a clip name may not leave the audio folder.
  const Case cases[] = {
      {"a clip that exists", R"({"objects": [{"components": [{"type": "SoundSource", "fields": {"clip": "hit"}}]}]})", kOk, ""},
      {"no clip set", R"({"objects": [{"components": [{"type": "SoundSource", "fields": {"volume": 0.5}}]}]})", kOk, ""},
      {"missing, in a scene's child",
       R"({"objects": [{"children": [{"components": [{"type": "SoundSource", "fields": {"clip": "gong"}}]}]}]})", kContent,
       "ragdash: scenes/b.json: at /objects/0/children/0/components/0/fields/clip: no sound clip \"gong\" (audio/gong.wav)\n"},
      {"missing, in an instance's override",
       R"({"objects": [{"instance": "bell", "overrides": [{"path": "", "type": "SoundSource", "fields": {"clip": "gong"}}]}]})",
       kContent, "ragdash: scenes/b.json: at /objects/0/overrides/0/fields/clip: no sound clip \"gong\""},
      {"a name outside the audio folder", R"({"objects": [{"components": [{"type": "SoundSource", "fields": {"clip": "../audio/hit"}}]}]})",
       kContent, "fields/clip: no sound clip \"../audio/hit\""},
  };
  // Only scenes/b.json changes between cases. The last case's scene stays on disk after the loop,
  // and the checks below count on its "../audio/hit" error appearing beside the template's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("scenes/b.json", c.sceneB);
    EXPECT_EQ(Check(false), c.code) << err;
    // An empty string here means that no error is expected, and then the whole error text must be
    // empty.
    if (*c.err) {
      EXPECT_THAT(err, testing::HasSubstr(c.err));
    } else {
      EXPECT_EQ(err, "");
    }
  }
  // Template files are checked too, and every missing clip is listed, not only the first.
  Write("templates/bell.json", R"({"object": {"name": "Bell", "components": [{"type": "SoundSource", "fields": {"clip": "ding"}}]}})");
  EXPECT_EQ(Check(false), kContent);
  EXPECT_THAT(err, testing::HasSubstr("ragdash: scenes/b.json: at /objects/0/components/0/fields/clip: no sound clip \"../audio/hit\""));
  EXPECT_THAT(err, testing::HasSubstr("ragdash: templates/bell.json: at /object/components/0/fields/clip: no sound clip \"ding\""));
}

// Level k of the controller's initial record must be build index k, or a level scene started
// alone would be saved as another level.
TEST_F(CheckContentTest, ALevelListEntryAwayFromItsLevelNumbersBuildIndexIsAContentError) {
  fs::create_directories(dir / "assets");
  Write("scenes/main.json", R"({"name": "Main", "objects": [{"components": [{"type": "GameBehaviour", "fields": {"_saveData": "asset:SaveData"}}]}]})");
  Write("scenes/a.json", Level("A"));
  Write("scenes/b.json", Level("B"));
  struct Case {
    const char* what;
    const char* build;
    const char* levels;  // the LevelInfos of the initial record
    int code;
    const char* err;  // a line of the error output, or "" for none
  };
  // Entry i of LevelInfos is level i + 1, so its levelSceneIndex must be i + 1 too. In the second
  // case entry 1 holds 3 where 2 is needed; that index 3 is a real level scene does not help. The
  // swapped case must stay last, as the expectation after the loop reads the error text it leaves.
  const Case cases[] = {
      {"levels at their numbers, an example after them", R"(["scenes/main.json", "scenes/a.json", "scenes/b.json", "scenes/a.json"])",
       R"([{"levelSceneIndex": 1}, {"levelSceneIndex": 2}])", kOk, ""},
      {"an example between the levels", R"(["scenes/main.json", "scenes/a.json", "scenes/b.json", "scenes/a.json"])",
       R"([{"levelSceneIndex": 1}, {"levelSceneIndex": 3}])", kContent,
       "ragdash: assets/SaveData.json: at /fields/saveDataWrapper/levelsData/LevelInfos/1/levelSceneIndex: level 2 is build "
       "index 3 (scenes/a.json); level 2 must be build index 2"},
      {"two levels swapped", R"(["scenes/main.json", "scenes/a.json", "scenes/b.json"])",
       R"([{"levelSceneIndex": 2}, {"levelSceneIndex": 1}])", kContent,
       "at /fields/saveDataWrapper/levelsData/LevelInfos/0/levelSceneIndex: level 1 is build index 2 (scenes/b.json)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("build.json", std::string(R"({"scenes": )") + c.build + "}");
    // The four closing braces end levelsData, saveDataWrapper, fields and the asset itself;
    // `c.levels` supplies only the array.
    Write("assets/SaveData.json", std::string(R"({"type": "SaveData", "fields": {"saveDataWrapper": {"levelsData": {"LevelInfos": )") +
                                      c.levels + "}}}}");
    EXPECT_EQ(Check(false), c.code) << err;
    if (*c.err) {
      EXPECT_THAT(err, testing::HasSubstr(c.err));
    } else {
      EXPECT_EQ(err, "");
    }
  }
  // Both entries of the swap are named.
  EXPECT_THAT(err, testing::HasSubstr("LevelInfos/1/levelSceneIndex: level 2 is build index 1 (scenes/a.json)"));
}

// What the level list names must be a level scene that can be played, and what a level scene
// started alone hands over to must be the main scene: otherwise the game loads the main scene as
// a level every frame, saves and reloads a level without end, or stays on the start panel.
TEST_F(CheckContentTest, ALevelListOrAMainSceneIndexThatCannotBePlayedIsAContentErrorWithItsPlace) {
  fs::create_directories(dir / "assets");
  Write("scenes/main.json", R"({"name": "Main", "objects": [{"components": [{"type": "GameBehaviour", "fields": {"_saveData": "asset:SaveData"}}]}]})");
  // A complete sector, for cases that need a sound one beside the fault they test.
  const std::string sector = R"({"name": "Sector 1", "components": [{"type": "LevelSector"}], "children": [
      {"name": "Start", "components": [{"type": "SectorStartPoint"}]}, {"name": "Exit", "components": [{"type": "SectorExit"}]}]})";
  // Takes the sectors as comma-separated JSON objects; an empty string gives a provider with no
  // sectors at all.
  const auto levelWith = [](const std::string& sectors) {
    return R"({"objects": [{"name": "Sectors", "components": [{"type": "LevelSectorsProvider"}], "children": [)" + sectors +
           "]}]}";
  };
  // `fields` is pasted directly after the type, so it must be empty or begin with a comma. When
  // empty, _mainSceneBuildIndex keeps its default, which the last case expects to be 0.
  const auto handingOverTo = [](const std::string& fields) {
    return R"({"objects": [{"name": "Loader", "components": [{"type": "MainSceneLoader")" + fields + R"(}]}]})";
  };
  // Holds strings by value, because many entries are joined at run time and a pointer into such a
  // temporary would dangle. sceneB comes before sceneA, so mind the order when adding a case.
  struct Case {
    const char* what;
    std::string build;   // the scene files by build index
    std::string record;  // the initial record's saveDataWrapper
    std::string sceneB;  // scenes/b.json
    std::string sceneA = Level("A");
    int code = kContent;
    std::string err = "";  // a line of the error output, or "" for none
  };
  const std::string mainAB = R"(["scenes/main.json", "scenes/a.json", "scenes/b.json"])";
  // Together with `mainAB` this makes a.json level 1 and b.json level 2, which is why a fault in
  // b.json as a level shows up at LevelInfos/1.
  const std::string list12 = R"({"levelsData": {"LevelInfos": [{"levelSceneIndex": 1}, {"levelSceneIndex": 2}]}})";
  const std::string at = "assets/SaveData.json: at /fields/saveDataWrapper/";
  // The main scene is known by its game controller and not by index 0: listed twice, it is refused
  // at index 1 as well. Inactive objects count as absent, as with the exit of Sector 2. In the
  // last case the loader's file sets no index, so the error points at the component instead of a
  // field.
  const Case cases[] = {
      {"two playable levels", mainAB, list12, Level("B"), Level("A"), kOk},
      {"the main scene in the list", mainAB, R"({"levelsData": {"LevelInfos": [{"levelSceneIndex": 0}, {"levelSceneIndex": 2}]}})",
       Level("B"), Level("A"), kContent,
       at + "levelsData/LevelInfos/0/levelSceneIndex: 0 names scenes/main.json, the main scene (it holds the game controller), "
            "not a level scene"},
      {"an empty list with Default 0", mainAB, R"({"levelsData": {"Default": {"levelSceneIndex": 0}, "LevelInfos": []}})",
       Level("B"), Level("A"), kContent, at + "levelsData/Default/levelSceneIndex: 0 names scenes/main.json, the main scene"},
      {"the main scene listed twice", R"(["scenes/main.json", "scenes/main.json", "scenes/b.json"])", list12, Level("B"),
       Level("A"), kContent, at + "levelsData/LevelInfos/0/levelSceneIndex: 1 names scenes/main.json, the main scene"},
      {"an index beyond the build list", mainAB,
       R"({"levelsData": {"LevelInfos": [{"levelSceneIndex": 1}, {"levelSceneIndex": 99}]}})", Level("B"), Level("A"),
       kContent, at + "levelsData/LevelInfos/1/levelSceneIndex: 99 names no scene of the build list (it has build indices 0 to 2)"},
      {"a scene that is no level", mainAB, list12, R"({"objects": [{"name": "Empty"}]})", Level("A"), kContent,
       at + "levelsData/LevelInfos/1/levelSceneIndex: 2 names scenes/b.json, which is no level scene: none of its active "
            "objects holds a LevelSectorsProvider"},
      {"zero sectors", mainAB, list12, levelWith(""), Level("A"), kContent,
       "scenes/b.json: LevelSectorsProvider on 'Sectors' has no active LevelSector below it"},
      {"a sector without a start point", mainAB, list12,
       levelWith(R"({"name": "Sector 1", "components": [{"type": "LevelSector"}], "children": [{"name": "Exit", "components": [{"type": "SectorExit"}]}]})"),
       Level("A"), kContent, "scenes/b.json: LevelSector on 'Sectors/Sector 1' has no active SectorStartPoint below it"},
      {"a sector whose exit is inactive", mainAB, list12,
       levelWith(sector + R"(, {"name": "Sector 2", "components": [{"type": "LevelSector"}], "children": [
         {"name": "Start", "components": [{"type": "SectorStartPoint"}]}, {"name": "Exit", "active": false, "components": [{"type": "SectorExit"}]}]})"),
       Level("A"), kContent, "scenes/b.json: LevelSector on 'Sectors/Sector 2' has no active SectorExit below it"},
      {"a target without a Health", mainAB, list12,
       levelWith(R"({"name": "Sector 1", "components": [{"type": "LevelSector"}], "children": [
         {"name": "Start", "components": [{"type": "SectorStartPoint"}]}, {"name": "Exit", "components": [{"type": "SectorExit"}]},
         {"name": "Foe", "components": [{"type": "DashTarget"}]}]})"),
       Level("A"), kContent, "scenes/b.json: DashTarget on 'Sectors/Sector 1/Foe' has no Health on its object"},
      {"an initial level 0", mainAB, R"({"Level": 0, "levelsData": {"LevelInfos": [{"levelSceneIndex": 1}, {"levelSceneIndex": 2}]}})",
       Level("B"), Level("A"), kContent, at + "Level: 0 is below 1; levels count from 1"},
      {"an initial level -5", mainAB, R"({"Level": -5, "levelsData": {"LevelInfos": [{"levelSceneIndex": 1}, {"levelSceneIndex": 2}]}})",
       Level("B"), Level("A"), kContent, at + "Level: -5 is below 1"},
      {"a main scene index beyond the build list", mainAB, list12, Level("B"),
       R"({"objects": [{"name": "Loader", "components": [{"type": "MainSceneLoader", "fields": {"_mainSceneBuildIndex": 999}}]},
         {"name": "Sectors", "components": [{"type": "LevelSectorsProvider"}], "children": [)" + sector + "]}]}",
       kContent,
       "scenes/a.json: at /objects/0/components/0/fields/_mainSceneBuildIndex: _mainSceneBuildIndex 999 names no scene of the "
       "build list (it has build indices 0 to 2)"},
      {"a main scene index naming a level", mainAB, list12, handingOverTo(R"(, "fields": {"_mainSceneBuildIndex": 1})"), Level("A"),
       kContent,
       "scenes/b.json: at /objects/0/components/0/fields/_mainSceneBuildIndex: _mainSceneBuildIndex 1 names scenes/a.json, which "
       "holds no game controller (GameBehaviour): it is no main scene"},
      {"a level scene at build index 0, handing over to itself", R"(["scenes/b.json", "scenes/a.json", "scenes/main.json"])",
       R"({"levelsData": {"LevelInfos": [{"levelSceneIndex": 1}]}})", handingOverTo(""), Level("A"), kContent,
       "scenes/b.json: at /objects/0/components/0: _mainSceneBuildIndex 0 names scenes/b.json, which holds no game controller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("build.json", R"({"scenes": )" + c.build + "}");
    // Two closing braces suffice here, for fields and the asset, since `c.record` brings the
    // braces of saveDataWrapper along.
    Write("assets/SaveData.json", R"({"type": "SaveData", "fields": {"saveDataWrapper": )" + c.record + "}}");
    // Both level scenes are rewritten for each case, so a broken one cannot leak into the next;
    // main.json stays as written before the loop.
    Write("scenes/a.json", c.sceneA);
    Write("scenes/b.json", c.sceneB);
    EXPECT_EQ(Check(false), c.code) << err;
    if (!c.err.empty()) {
      EXPECT_THAT(err, testing::HasSubstr(c.err));
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
}  // namespace rd::app

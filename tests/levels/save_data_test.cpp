#include "levels/save_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "levels/levels_types.h"
#include "levels/save_data_file.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "tests/levels/spine_test_support.h"
#include "tests/platform/storage/recording_calls.h"

namespace rd {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::string Compact(const SaveDataWrapper& record) {
  return json::ToText(record, json::Style::Compact);
}

SaveDataWrapper Record(int level, int step, bool vibrations, int currency,
                       std::vector<int> scenes) {
  SaveDataWrapper r;
  r.Level = level;
  r.LevelCompletedStep = step;
  r.VibrationsEnabled = vibrations;
  r.Currency = currency;
  for (int s : scenes) r.levelsData.LevelInfos.push_back(LevelInfo{s});
  return r;
}

// One run of the game: a world whose private data folder is the test's folder, whose build
// list has five level scenes (build indices 1 to 5), and the save asset with the initial
// record it was stored with.
class SaveDataTest : public testing::Test {
 protected:
  SaveDataTest() {
    test::WriteLevelContent(content, 5);
    world.Service<AppPaths>().dataFolder = data.path().string();
    world.Service<Content>().SetFolder(content.path().string());
  }

  std::unique_ptr<SaveData> Asset(const SaveDataWrapper& initial) {
    auto save = std::make_unique<SaveData>();
    save->saveDataWrapper = initial;
    updates = 0;
    connection = save->SaveDataUpdate.Subscribe([this](SaveData&) { ++updates; });
    return save;
  }

  nlohmann::ordered_json File() const { return data.Json("save_data.json"); }

  // Empties the data folder, as a fresh case needs.
  void ClearData() const {
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
      std::filesystem::remove_all(e.path());
  }

  test::TempFolder data, content;
  World world;
  log::LogCapture log;
  int updates = 0;
  Connection connection;
};

TEST_F(SaveDataTest, FirstLaunchWritesTheInitialRecordIndentedAndLogsTheCompactForm) {
  const SaveDataWrapper initial = Record(4, 1, true, 30, {3, 1, 2});
  auto save = Asset(initial);
  save->Initialize();

  EXPECT_EQ(updates, 1);
  const std::string path = data.In("save_data.json");
  EXPECT_THAT(log.info, ElementsAre("[SAVE] Save data file path " + path,
                                    "<color=purple>[SAVE] Save data to file</color>",
                                    "<color=yellow>[SAVE] " + Compact(initial) + "</color>"));
  EXPECT_EQ(data.Get("save_data.json"), json::ToText(initial, json::Style::Indented));
  EXPECT_THAT(data.Get("save_data.json"), HasSubstr("\n    \"Level\": 4"));

  const auto file = File();
  std::vector<std::string> keys;
  for (auto it = file.begin(); it != file.end(); ++it) keys.push_back(it.key());
  EXPECT_THAT(keys, ElementsAre("Level", "LevelCompletedStep", "VibrationsEnabled", "SoundEnabled",
                                "MusicEnabled", "Currency", "levelsData"));
  std::vector<std::string> level_keys;
  for (auto it = file["levelsData"].begin(); it != file["levelsData"].end(); ++it)
    level_keys.push_back(it.key());
  EXPECT_THAT(level_keys, ElementsAre("needShuffle", "Default", "LevelInfos"));
  EXPECT_EQ(file["levelsData"]["LevelInfos"],
            nlohmann::ordered_json::parse(
                R"([{"levelSceneIndex":3},{"levelSceneIndex":1},{"levelSceneIndex":2}])"));
}

TEST_F(SaveDataTest, AnEmptyLevelListIsWrittenAsAnEmptyArrayBesideTheDefaultEntry) {
  auto save = Asset(Record(1, 0, false, 0, {}));
  save->saveDataWrapper.levelsData.Default.levelSceneIndex = 7;
  save->Save();
  const auto levels = File()["levelsData"];
  ASSERT_TRUE(levels["LevelInfos"].is_array());
  EXPECT_TRUE(levels["LevelInfos"].empty());
  EXPECT_EQ(levels["Default"], nlohmann::ordered_json::parse(R"({"levelSceneIndex":7})"));
}

TEST_F(SaveDataTest, SecondLaunchTakesTheWholeRecordFromTheFile) {
  const SaveDataWrapper saved = Record(6, 2, true, 120, {2, 3, 1});
  Asset(saved)->Save();
  const std::string before = data.Get("save_data.json");

  auto save = Asset(Record(1, 0, false, 0, {1, 2, 3, 4}));
  log.info.clear();
  save->Initialize();
  EXPECT_EQ(Compact(save->saveDataWrapper), Compact(saved));
  EXPECT_EQ(updates, 1);
  EXPECT_THAT(log.info,
              ElementsAre("<color=purple>[SAVE] Load save data from existing file</color>"));
  EXPECT_EQ(data.Get("save_data.json"), before);
}

TEST_F(SaveDataTest, KeysMissingFromTheFileTakeTheDefaultsOfANewRecord) {
  data.Put(
      "save_data.json",
      R"({"Currency": 7,
          "levelsData": {"needShuffle": false, "LevelInfos": [{"levelSceneIndex": 2}]}})");
  auto save = Asset(Record(9, 3, true, 50, {4, 5}));
  save->Initialize();
  SaveDataWrapper expected;
  expected.Currency = 7;
  expected.levelsData.needShuffle = false;
  expected.levelsData.LevelInfos = {LevelInfo{2}};
  EXPECT_EQ(Compact(save->saveDataWrapper), Compact(expected));
  EXPECT_TRUE(log.errors.empty());
}

// The sound and music switches are saved beside vibration. A record written before they
// existed has neither key and plays with both on, whatever the initial record says.
TEST_F(SaveDataTest, TheSoundAndMusicSwitchesAreKeptAndARecordWithoutThemHasBothOn) {
  struct Case {
    const char* name;
    const char* keys;  // what the file holds of the switches
    bool sound, music;
  };
  const Case cases[] = {
      {"a record from before the switches", "", true, true},
      {"sound off", R"("SoundEnabled": false, "MusicEnabled": true,)", false, true},
      {"music off", R"("SoundEnabled": true, "MusicEnabled": false,)", true, false},
      {"only one key", R"("MusicEnabled": false,)", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Put("save_data.json", std::string(R"({"Level": 2, "LevelCompletedStep": 0, "VibrationsEnabled": false, )") +
                                   c.keys + R"( "Currency": 5, "levelsData": {"needShuffle": false,
                                   "Default": {"levelSceneIndex": 1}, "LevelInfos": [{"levelSceneIndex": 1}]}})");
    SaveDataWrapper initial = Record(1, 0, true, 0, {1});
    initial.SoundEnabled = initial.MusicEnabled = false;
    auto save = Asset(initial);
    save->Initialize();
    EXPECT_EQ(save->saveDataWrapper.SoundEnabled, c.sound);
    EXPECT_EQ(save->saveDataWrapper.MusicEnabled, c.music);
    EXPECT_EQ(save->saveDataWrapper.Level, 2);
    EXPECT_FALSE(save->saveDataWrapper.VibrationsEnabled);
    save->Save();
    EXPECT_EQ(File()["SoundEnabled"], c.sound);
    EXPECT_EQ(File()["MusicEnabled"], c.music);
  }
}

// The level order must name level scenes of the build list (here build indices 1 to 5): one
// that does not would load the main scene as a level, or fail every start-up. It gives way
// to the initial record's order; the player keeps level, money and vibration switch.
TEST_F(SaveDataTest, ALevelOrderThatNamesNoLevelSceneIsReplacedByTheInitialOne) {
  struct Case {
    const char* what;
    std::string levels;  // the file's "levelsData" member, or nothing
    const char* logged;  // the path and value in the error, or "" when the order is kept
  };
  const Case cases[] = {
      {"no levelsData", "", "/levelsData/Default/levelSceneIndex: 0 "},
      {"levelsData without list and default", R"(, "levelsData": {"needShuffle": false})",
       "/levelsData/Default/levelSceneIndex: 0 "},
      {"an empty list and a default beyond the build list",
       R"(, "levelsData": {"Default": {"levelSceneIndex": 6}, "LevelInfos": []})",
       "/levelsData/Default/levelSceneIndex: 6 "},
      {"an entry naming the main scene",
       R"(, "levelsData": {"LevelInfos": [{"levelSceneIndex": 2}, {"levelSceneIndex": 0}]})",
       "/levelsData/LevelInfos/1/levelSceneIndex: 0 "},
      {"an entry past the build list",
       R"(, "levelsData": {"LevelInfos": [{"levelSceneIndex": 99}]})",
       "/levelsData/LevelInfos/0/levelSceneIndex: 99 "},
      {"a negative entry", R"(, "levelsData": {"LevelInfos": [{"levelSceneIndex": -3}]})",
       "/levelsData/LevelInfos/0/levelSceneIndex: -3 "},
      {"a list shortened by a content update",
       R"(, "levelsData": {"LevelInfos": [{"levelSceneIndex": 5}, {"levelSceneIndex": 6}]})",
       "/levelsData/LevelInfos/1/levelSceneIndex: 6 "},
      {"the first and last level scenes, default unused",
       R"(, "levelsData": {"Default": {"levelSceneIndex": 0},
                           "LevelInfos": [{"levelSceneIndex": 5}, {"levelSceneIndex": 1}]})",
       ""},
      {"only a default, naming a level scene",
       R"(, "levelsData": {"Default": {"levelSceneIndex": 3}, "LevelInfos": []})", ""},
  };
  SaveDataWrapper initial = Record(1, 0, false, 0, {1, 2, 3});
  initial.levelsData.Default.levelSceneIndex = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        R"({"Level": 12, "VibrationsEnabled": true, "Currency": 777)" + c.levels + "}";
    data.Put("save_data.json", text);
    log.errors.clear();
    auto save = Asset(initial);
    save->Initialize();

    const SaveDataWrapper& live = save->saveDataWrapper;
    EXPECT_EQ(live.Level, 12);
    EXPECT_EQ(live.Currency, 777);
    EXPECT_TRUE(live.VibrationsEnabled);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(data.Get("save_data.json"), text) << "mended in memory; saved with the next save";
    if (*c.logged) {
      EXPECT_EQ(json::ToText(live.levelsData, json::Style::Compact),
                json::ToText(initial.levelsData, json::Style::Compact));
      ASSERT_EQ(log.errors.size(), 1u);
      EXPECT_THAT(log.errors[0], HasSubstr(c.logged));
      EXPECT_THAT(log.errors[0], HasSubstr(data.In("save_data.json")));
    } else {
      SaveDataWrapper from_file;
      std::vector<std::string> warnings;
      ASSERT_TRUE(save_data_file::Decode(text, "f", from_file, warnings));
      EXPECT_EQ(Compact(live), Compact(from_file));
      EXPECT_THAT(log.errors, testing::IsEmpty());
    }
  }
}

// A saved entry on a scene of the build list that is no level (a content update made it an
// example, say) would leave the game on the start panel for good: the order is replaced too.
TEST_F(SaveDataTest, ALevelOrderNamingASceneThatIsNoLevelIsReplacedByTheInitialOne) {
  RegisterLevelsTypes(TypeRegistry::Global());
  content.Put("level_4.json", R"({"name": "Example", "objects": [{"name": "Sign"}]})");
  const SaveDataWrapper initial = Record(1, 0, false, 0, {1, 2, 3});
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "level scenes only" : "an entry on the example");
    const std::string text = std::string(R"({"Level": 5, "Currency": 777, "levelsData": {"LevelInfos": [{"levelSceneIndex": 2}, )") +
                             (kept ? R"({"levelSceneIndex": 5}]}})" : R"({"levelSceneIndex": 4}]}})");
    data.Put("save_data.json", text);
    log.errors.clear();
    auto save = Asset(initial);
    save->Initialize();
    EXPECT_EQ(save->saveDataWrapper.Currency, 777);
    if (kept) {
      EXPECT_EQ(save->saveDataWrapper.levelsData.LevelInfos.size(), 2u);
      EXPECT_THAT(log.errors, testing::IsEmpty());
    } else {
      EXPECT_EQ(json::ToText(save->saveDataWrapper.levelsData, json::Style::Compact),
                json::ToText(initial.levelsData, json::Style::Compact));
      ASSERT_EQ(log.errors.size(), 1u);
      EXPECT_THAT(log.errors[0], HasSubstr(data.In("save_data.json") +
                                           ": at /levelsData/LevelInfos/1/levelSceneIndex: 4 names level_4.json, which is no "
                                           "level scene"));
    }
  }
}

// The initial order that would replace a saved one must fit the build list itself: otherwise the
// content is at fault, and the run ends on a content error that names the asset's entry; the
// file stays as it was.
TEST_F(SaveDataTest, AnInitialOrderThatWouldReplaceTheSavedOneButNamesNoLevelSceneIsAContentError) {
  const std::string text = R"({"Level": 2, "Currency": 777, "levelsData": {"LevelInfos": [{"levelSceneIndex": 99}]}})";
  data.Put("save_data.json", text);
  auto save = Asset(Record(1, 0, false, 0, {1, 0}));
  save->set_name("SaveData");
  try {
    save->Load();
    FAIL() << "the unplayable replacement was taken";
  } catch (const ContentError& e) {
    EXPECT_THAT(e.what(), HasSubstr("assets/SaveData.json: at /fields/saveDataWrapper/levelsData/LevelInfos/1/"
                                    "levelSceneIndex: 0 names no level scene"));
  }
  const auto& kept = world.Service<SceneManager>().firstContentError();
  ASSERT_TRUE(kept.has_value()) << "the run does not end on it";
  EXPECT_THAT(*kept, HasSubstr("LevelInfos/1/levelSceneIndex: 0"));
  EXPECT_EQ(data.Get("save_data.json"), text);
  EXPECT_EQ(updates, 0);
}

// Files saved while the example scenes sat at build indices 6 and 7 name levels 6 to 9 at 8
// to 11: the level order moves with the levels, shuffled as it was, and only then.
TEST_F(SaveDataTest, ALevelOrderFromBeforeTheExamplesMovedBehindTheLevelsMovesWithThem) {
  test::WriteLevelContent(content, 11);
  struct Case {
    const char* what;
    std::vector<int> initial;
    std::vector<int> saved;
    std::vector<int> loaded;
  };
  const std::vector<int> present{1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Case cases[] = {
      {"the old order, shuffled", present, {9, 11, 1, 2, 3, 4, 5, 8, 10}, {7, 9, 1, 2, 3, 4, 5, 6, 8}},
      {"the old order, first pass", present, {1, 2, 3, 4, 5, 8, 9, 10, 11}, present},
      {"an order of the present indices", present, {9, 1, 2, 3, 4, 5, 6, 7, 8}, {9, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"not every old level", present, {1, 2, 3, 4, 5, 8, 9, 10}, {1, 2, 3, 4, 5, 8, 9, 10}},
      {"an initial record of another layout", {1, 2, 3, 4, 5, 8, 9, 10, 11}, {11, 1, 2, 3, 4, 5, 8, 9, 10},
       {11, 1, 2, 3, 4, 5, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Asset(Record(7, 0, true, 30, c.saved))->Save();
    auto save = Asset(Record(1, 0, false, 0, c.initial));
    save->Initialize();
    std::vector<int> loaded;
    for (const LevelInfo& info : save->saveDataWrapper.levelsData.LevelInfos) loaded.push_back(info.levelSceneIndex);
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(save->saveDataWrapper.Level, 7);
    EXPECT_EQ(save->saveDataWrapper.Currency, 30);
  }
}

TEST_F(SaveDataTest, ADuplicateKeyTakesTheLastValueWithAWarning) {
  data.Put(
      "save_data.json",
      R"({"Currency": 5, "Level": 2, "Currency": 9,
          "levelsData": {"LevelInfos": [{"levelSceneIndex": 1}]}})");
  auto save = Asset(Record(1, 0, false, 0, {1}));
  save->Initialize();
  EXPECT_EQ(save->saveDataWrapper.Currency, 9);
  EXPECT_EQ(save->saveDataWrapper.Level, 2);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_THAT(log.errors[0], HasSubstr("warning"));
  EXPECT_THAT(log.errors[0], HasSubstr("duplicate key \"Currency\""));
  EXPECT_FALSE(data.Has("save_data.json.corrupt"));
}

TEST_F(SaveDataTest, ASavedLevelBelowOneIsReadAsOne) {
  for (int level : {0, -7}) {
    data.Put("save_data.json", R"({"Level": )" + std::to_string(level) + R"(, "Currency": 5})");
    log.errors.clear();
    auto save = Asset(Record(3, 0, false, 0, {1}));
    save->Load();
    EXPECT_EQ(save->saveDataWrapper.Level, 1) << level;
    EXPECT_EQ(save->saveDataWrapper.Currency, 5) << level;
    EXPECT_TRUE(log.ErrorContains("/Level")) << level;
  }
}

// A file that exists but does not decode: kept aside, the problem logged, and the game goes on
// from the asset's initial record, written as a fresh save.
TEST_F(SaveDataTest, ABadFileIsKeptAsideAndTheInitialRecordIsSavedAfresh) {
  struct Case {
    const char* what;
    std::string text;
    const char* problem;
  };
  const Case cases[] = {
      {"malformed", R"({"Level": 3,)", "cannot decode"},
      {"empty", "", "cannot decode"},
      {"cut short by a crash of another writer", R"({"Level": 3, "levelsData": {"LevelInf)",
       "cannot decode"},
      {"wrong value type", R"({"Level": "3"})", "at /Level"},
      {"wrong nested type", R"({"levelsData": {"LevelInfos": {"levelSceneIndex": 1}}})",
       "at /levelsData/LevelInfos"},
      {"wrong element type", R"({"levelsData": {"LevelInfos": [{"levelSceneIndex": true}]}})",
       "at /levelsData/LevelInfos/0/levelSceneIndex"},
      {"integer out of range", R"({"Currency": 4294967296})", "at /Currency"},
      {"not an object", "[1, 2]", "expected an object"},
      {"a number beyond double range", R"({"Level": 2, "Currency": 1e400})", "at /Currency"},
      {"nested 100,000 arrays deep", std::string(100000, '[') + std::string(100000, ']'),
       "nested deeper than"},
  };
  const SaveDataWrapper initial = Record(1, 0, false, 10, {1, 2, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearData();
    data.Put("save_data.json", c.text);
    log.errors.clear();
    auto save = Asset(initial);
    save->Initialize();

    EXPECT_EQ(data.Get("save_data.json.corrupt"), c.text);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr(c.problem));
    EXPECT_THAT(log.errors[0], HasSubstr("save_data.json.corrupt"));
    EXPECT_EQ(Compact(save->saveDataWrapper), Compact(initial));
    EXPECT_EQ(data.Get("save_data.json"), json::ToText(initial, json::Style::Indented));
    EXPECT_EQ(updates, 1);
  }
}

// Every bad file is kept, under a new number, and a later one never replaces an earlier one;
// the five newest stay.
TEST_F(SaveDataTest, EachBadFileIsKeptUnderItsOwnNameAndTheFiveNewestStay) {
  std::vector<std::string> kept;
  for (int run = 1; run <= 6; ++run) {
    data.Put("save_data.json", "broken " + std::to_string(run));
    log.errors.clear();
    Asset(Record(1, 0, false, 0, {1}))->Initialize();
    ASSERT_EQ(log.errors.size(), 1u);
    const std::string name =
        run == 1 ? "save_data.json.corrupt" : "save_data.json.corrupt." + std::to_string(run - 1);
    EXPECT_THAT(log.errors[0], HasSubstr("kept the file as " + data.In(name)));
    kept.push_back(name);
  }
  EXPECT_FALSE(data.Has(kept[0])) << "the oldest of six goes";
  for (int run = 2; run <= 6; ++run) {
    EXPECT_EQ(data.Get(kept[run - 1]), "broken " + std::to_string(run));
  }
}

// A file that exists but cannot be read may hold the player's whole progress: it is not
// corrupt, so it is neither moved aside nor written over, and the game plays on with the
// record in memory.
TEST_F(SaveDataTest, AFileThatCannotBeReadIsLeftAsItIsAndNeverWrittenOver) {
  struct Case {
    const char* fail_at;
    int err;
  };
  const Case cases[] = {{"open", EACCES}, {"read", EIO}};
  const SaveDataWrapper initial = Record(1, 0, false, 0, {1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail_at);
    ClearData();
    const std::string saved = json::ToText(Record(8, 0, true, 777, {2, 1}), json::Style::Indented);
    data.Put("save_data.json", saved);
    storage::test::RecordingCalls sys;
    sys.fail_at = c.fail_at;
    sys.err = c.err;
    auto save = Asset(initial);
    save->writeOptions.system = &sys;
    log.errors.clear();
    save->Initialize();

    EXPECT_EQ(Compact(save->saveDataWrapper), Compact(initial));
    EXPECT_EQ(updates, 1);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr(std::strerror(c.err)));
    EXPECT_THAT(log.errors[0], HasSubstr("left as it is"));

    save->saveDataWrapper.Currency = 5;
    save->Save();
    EXPECT_EQ(data.Get("save_data.json"), saved);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing kept aside, no temporary file";
    EXPECT_EQ(log.errors.size(), 2u) << "the skipped save says so";
    EXPECT_EQ(updates, 1);
  }
}

// A failed save says what is on disk: the last saved record, or, on a first launch, nothing.
TEST_F(SaveDataTest, AFailedSaveSaysWhetherAnEarlierRecordIsOnDisk) {
  struct Case {
    bool had_file;
    const char* says;
    const char* never_says;
  };
  const Case cases[] = {
      {true, "the file keeps the last saved record", "no save file"},
      {false, "there is no save file", "keeps the last saved record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.had_file);
    ClearData();
    if (c.had_file) Asset(Record(2, 0, false, 3, {1}))->Save();
    storage::test::RecordingCalls read_only;
    read_only.fail_at = "mkstemp";
    read_only.err = EROFS;
    auto save = Asset(Record(1, 0, false, 0, {1}));
    save->writeOptions.system = &read_only;
    log.errors.clear();
    save->Save();
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr(std::strerror(EROFS)));
    EXPECT_THAT(log.errors[0], HasSubstr(c.says));
    EXPECT_THAT(log.errors[0], testing::Not(HasSubstr(c.never_says)));
  }
}

TEST_F(SaveDataTest, ARelativeDataFolderLogsTheAbsoluteSavePath) {
  const std::string relative =
      std::filesystem::relative(data.path(), std::filesystem::current_path()).string();
  ASSERT_FALSE(std::filesystem::path(relative).is_absolute());
  world.Service<AppPaths>().dataFolder = relative;
  Asset(Record(1, 0, false, 0, {1}))->Save();
  ASSERT_FALSE(log.info.empty());
  EXPECT_EQ(log.info[0], "[SAVE] Save data file path " + data.In("save_data.json"));
}

TEST_F(SaveDataTest, ALinkedSaveFileIsReadAndWrittenThroughTheLink) {
  data.Put("sync/record.json",
           json::ToText(Record(4, 0, false, 60, {2, 1}), json::Style::Indented));
  std::filesystem::create_symlink("sync/record.json", data.path() / "save_data.json");
  auto save = Asset(Record(1, 0, false, 0, {1}));
  save->Initialize();
  EXPECT_EQ(save->saveDataWrapper.Currency, 60);
  save->saveDataWrapper.Currency = 61;
  save->Save();
  EXPECT_TRUE(std::filesystem::is_symlink(data.path() / "save_data.json"));
  EXPECT_EQ(data.Get("sync/record.json"),
            json::ToText(save->saveDataWrapper, json::Style::Indented));
}

TEST_F(SaveDataTest, ACrashDuringASaveLeavesTheOldFileOrTheNewOne) {
  const storage::WriteStage stages[] = {storage::WriteStage::CreateTemp, storage::WriteStage::Write,
                                        storage::WriteStage::Sync, storage::WriteStage::Rename,
                                        storage::WriteStage::SyncFolder};
  const SaveDataWrapper old_record = Record(2, 0, false, 10, {1, 2});
  const SaveDataWrapper new_record = Record(3, 0, false, 25, {2, 1});
  for (storage::WriteStage stage : stages) {
    for (storage::Fault fault : {storage::Fault::Crash, storage::Fault::Fail}) {
      SCOPED_TRACE(testing::Message()
                   << "stage " << static_cast<int>(stage) << " fault " << static_cast<int>(fault));
      auto save = Asset(old_record);
      save->Save();
      save->saveDataWrapper = new_record;
      save->writeOptions.fault = [&](storage::WriteStage s) {
        return s == stage ? fault : storage::Fault::None;
      };
      log.errors.clear();
      updates = 0;
      save->Save();

      SaveDataWrapper on_disk;
      ASSERT_TRUE(json::FromText(data.Get("save_data.json"), on_disk));
      const std::string found = Compact(on_disk);
      EXPECT_TRUE(found == Compact(old_record) || found == Compact(new_record)) << found;
      // Only a fault after the rename leaves the new record in place; a failed save says so
      // and announces nothing.
      const bool renamed = stage == storage::WriteStage::SyncFolder;
      EXPECT_EQ(found, Compact(renamed ? new_record : old_record));
      if (!renamed || fault == storage::Fault::Crash) {
        EXPECT_EQ(updates, 0);
        EXPECT_FALSE(log.errors.empty());
      }
    }
  }
}

TEST_F(SaveDataTest, ASaveThatCannotBeWrittenFailsOnlyItself) {
  struct Case {
    const char* what;
    std::string folder;
  };
  data.Put("a-file", "not a folder");
  const Case cases[] = {{"no data folder set", ""}, {"data folder is a file", data.In("a-file")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.Service<AppPaths>().dataFolder = c.folder;
    auto save = Asset(Record(2, 0, false, 0, {1}));
    log.errors.clear();
    save->Initialize();
    EXPECT_EQ(updates, 0);
    EXPECT_THAT(log.errors, ElementsAre(HasSubstr("cannot save")));
  }
}

TEST_F(SaveDataTest, CreatesAMissingDataFolder) {
  world.Service<AppPaths>().dataFolder = data.In("deep/er");
  Asset(Record(1, 0, false, 0, {}))->Save();
  EXPECT_TRUE(data.Has("deep/er/save_data.json"));
}

TEST_F(SaveDataTest, OnQuitPutsTheRecordBackToTheSnapshotAndNeverTouchesTheFile) {
  auto save = Asset(Record(2, 1, true, 40, {2, 1}));
  save->saveDataWrapper.Currency = 41;
  save->OnQuit();  // no snapshot yet: nothing changes
  EXPECT_EQ(save->saveDataWrapper.Currency, 41);

  save->SerializeDefaultSaveData();
  EXPECT_EQ(nlohmann::ordered_json::parse(save->defaultSnapshot()),
            nlohmann::ordered_json::parse("{\"saveDataWrapper\":" + Compact(save->saveDataWrapper) +
                                          "}"));
  const SaveDataWrapper snapshot = save->saveDataWrapper;
  save->Save();
  const std::string file = data.Get("save_data.json");

  save->saveDataWrapper = Record(9, 0, false, 0, {5, 4, 3});
  updates = 0;
  save->OnQuit();
  EXPECT_EQ(Compact(save->saveDataWrapper), Compact(snapshot));
  EXPECT_EQ(data.Get("save_data.json"), file);
  EXPECT_EQ(updates, 0);
}

}  // namespace
}  // namespace rd

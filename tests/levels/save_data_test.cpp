#include "levels/save_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "tests/levels/spine_test_support.h"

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

// One run of the game: a world whose private data folder is the test's folder, and the save
// asset with the initial record it was stored with.
class SaveDataTest : public testing::Test {
 protected:
  SaveDataTest() { world.Service<AppPaths>().dataFolder = data.path().string(); }

  std::unique_ptr<SaveData> Asset(const SaveDataWrapper& initial) {
    auto save = std::make_unique<SaveData>();
    save->saveDataWrapper = initial;
    updates = 0;
    connection = save->SaveDataUpdate.Subscribe([this](SaveData&) { ++updates; });
    return save;
  }

  nlohmann::ordered_json File() const { return data.Json("save_data.json"); }

  test::TempFolder data;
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
  EXPECT_THAT(keys, ElementsAre("Level", "LevelCompletedStep", "VibrationsEnabled", "Currency",
                                "levelsData"));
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
  data.Put("save_data.json", R"({"Currency": 7, "levelsData": {"needShuffle": false}})");
  auto save = Asset(Record(9, 3, true, 50, {4, 5}));
  save->Initialize();
  SaveDataWrapper expected;
  expected.Currency = 7;
  expected.levelsData.needShuffle = false;
  EXPECT_EQ(Compact(save->saveDataWrapper), Compact(expected));
  EXPECT_TRUE(log.errors.empty());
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
  };
  const SaveDataWrapper initial = Record(1, 0, false, 10, {1, 2, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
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

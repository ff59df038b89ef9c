#include "levels/save_data.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "levels/level_scenes.h"
#include "levels/save_data_file.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/storage.h"

namespace rd {
namespace {

// The asset as its snapshot sees it: only its serialized fields, so a snapshot can be decoded
// all-or-nothing into a copy before it replaces the live record.
struct SavedFields {
  SaveDataWrapper saveDataWrapper;
  template <class F>
  static void Describe(F& f) {
    f.Field("saveDataWrapper", &SavedFields::saveDataWrapper);
  }
};

const std::string& DataFolderPath() {
  World* world = World::Current();
  assert(world && "the save record is used outside a running world");
  return world->Service<AppPaths>().dataFolder;
}

// Level orders saved while the two example scenes sat at build indices 6 and 7, before
// levels 6 to 9 (then 8 to 11, now 6 to 9). Such an order holds each of those nine scenes
// once, shuffled or not; it is moved to the present indices when the initial record lists the
// levels at 1 to 9, so a player keeps the order and the level reached.
bool MoveLevelsPastTheExamples(LevelsData& saved, const LevelsData& initial) {
  const auto sorted = [](const LevelsData& levels) {
    std::vector<int> indices;
    for (const LevelInfo& info : levels.LevelInfos) indices.push_back(info.levelSceneIndex);
    std::sort(indices.begin(), indices.end());
    return indices;
  };
  if (sorted(saved) != std::vector<int>{1, 2, 3, 4, 5, 8, 9, 10, 11}) return false;
  if (sorted(initial) != std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}) return false;
  for (LevelInfo& info : saved.LevelInfos)
    if (info.levelSceneIndex >= 8) info.levelSceneIndex -= 2;
  if (saved.Default.levelSceneIndex >= 8 && saved.Default.levelSceneIndex <= 11) saved.Default.levelSceneIndex -= 2;
  return true;
}

}  // namespace

std::string SaveData::path() const {
  const std::string& folder = DataFolderPath();
  if (folder.empty()) return {};
  // Absolute, so the logged path names the file whatever the working folder.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  return storage::PathJoin(ec ? folder : absolute.lexically_normal().string(), kSaveFileName);
}

bool SaveData::HasSaveFile() const {
  const std::string file = path();
  return !file.empty() && storage::Exists(file);
}

void SaveData::RememberInitialRecord() {
  if (!initialRecord) initialRecord = saveDataWrapper;
}

void SaveData::CheckInitialRecord() {
  RememberInitialRecord();
  World& world = *World::Current();
  try {
    world.Service<Content>().sceneCount();
  } catch (const ContentError&) {
    return;  // no build list: loading any scene fails and says so
  }
  LevelScenes& scenes = world.Service<LevelScenes>();
  std::vector<std::string> faults;
  try {
    faults = InitialRecordFaults(scenes, *initialRecord, scenes.FileName("assets/" + name() + ".json"));
  } catch (const ContentError& e) {
    FailContent(world, e.what());  // a listed scene that does not load
  }
  if (!faults.empty()) FailContent(world, faults.front());
}

void SaveData::Initialize() {
  RememberInitialRecord();
  if (HasSaveFile())
    Load();
  else
    Save();
}

void SaveData::Load() {
  RememberInitialRecord();
  log::Info("<color=purple>[SAVE] Load save data from existing file</color>");
  const std::string file = path();
  std::string text;
  if (const storage::Result read = storage::ReadText(file, text, writeOptions.system); !read) {
    if (read.sys_error == ENOENT) {
      // Gone since it was seen: a first launch after all.
      Save();
      return;
    }
    // Unreadable is not corrupt (a permission, a failing disk): the player's record may be
    // intact, so it is neither moved nor written over.
    keepUnreadableFile = true;
    log::Errorf("[SAVE] {}; playing with the record in memory; the file is left as it is and "
                "is not written in this run",
                read.message);
    SaveDataUpdate.Raise(*this);
    return;
  }
  keepUnreadableFile = false;
  SaveDataWrapper record;
  std::vector<std::string> warnings;
  if (const json::Result decoded = save_data_file::Decode(text, file, record, warnings);
      !decoded) {
    StartOverAfterBadFile(file, "cannot decode " + decoded.Describe());
    return;
  }
  for (const std::string& warning : warnings) log::Errorf("[SAVE] warning: {}", warning);
  MendLevelOrder(record, file);
  saveDataWrapper = std::move(record);
  SaveDataUpdate.Raise(*this);
}

void SaveData::MendLevelOrder(SaveDataWrapper& record, const std::string& file) const {
  if (MoveLevelsPastTheExamples(record.levelsData, initialRecord->levelsData))
    log::Infof("[SAVE] {}: the level order names levels 6 to 9 at build indices 8 to 11, from "
               "before the example scenes moved behind them; it now names them at 6 to 9",
               file);
  int scenes = 0;
  try {
    scenes = World::Current()->Service<SceneManager>().buildSceneCount();
  } catch (const ContentError&) {
    return;  // no build list to check against; loading any scene fails and says so
  }
  std::string fault = save_data_file::LevelOrderFault(record.levelsData, scenes);
  if (!fault.empty()) {
    fault = file + ": " + fault;
  } else {
    // An entry on a scene that is no level (now an example, say) would leave the game on the
    // start panel for good. A scene that does not load is left to say so when it is loaded.
    try {
      const std::vector<std::string> faults =
          World::Current()->Service<LevelScenes>().LevelListFaults(record.levelsData, file, "");
      if (!faults.empty()) fault = faults.front();
    } catch (const ContentError&) {
    }
  }
  if (fault.empty()) return;
  // A shortened build list or a hand-edited file: the level order cannot be played, but the
  // player's level, money and vibration switch still stand.
  log::Errorf("[SAVE] {}; the level order of the initial record replaces the saved one", fault);
  // A replacement that cannot be played either is the content's fault, not the player's.
  if (const std::string initial = save_data_file::LevelOrderFault(initialRecord->levelsData, scenes, "/fields/saveDataWrapper");
      !initial.empty()) {
    World& world = *World::Current();
    FailContent(world, world.Service<LevelScenes>().FileName("assets/" + name() + ".json") + ": " + initial);
  }
  record.levelsData = initialRecord->levelsData;
}

void SaveData::StartOverAfterBadFile(const std::string& file, const std::string& problem) {
  std::string kept;
  if (const storage::Result moved =
          storage::KeepAside(file, kCorruptSuffix, kCorruptFilesKept, &kept, writeOptions);
      moved) {
    log::Errorf("[SAVE] {}; kept the file as {} and started over from the initial record", problem,
                kept);
  } else {
    log::Errorf("[SAVE] {}; {}; started over from the initial record", problem, moved.message);
  }
  Save();
}

void SaveData::Save() {
  RememberInitialRecord();
  const std::string file = path();
  log::Info("[SAVE] Save data file path " + file);
  log::Info("<color=purple>[SAVE] Save data to file</color>");
  const std::string text = json::ToText(saveDataWrapper, json::Style::Indented);
  log::Info("<color=yellow>[SAVE] " + json::ToText(saveDataWrapper, json::Style::Compact) +
            "</color>");

  if (file.empty()) {
    log::Error("[SAVE] cannot save: no private data folder is set");
    return;
  }
  if (keepUnreadableFile) {
    log::Errorf("[SAVE] not saved: {} could not be read at start-up and is left as it is", file);
    return;
  }
  storage::Result error;
  if (!storage::DataFolder::Open(DataFolderPath(), &error)) {
    log::Errorf("[SAVE] cannot save: {}", error.message);
    return;
  }
  const bool had_file = storage::Exists(file);
  if (const storage::Result written = storage::WriteTextAtomic(file, text, writeOptions);
      !written) {
    log::Errorf("[SAVE] {}; {}", written.message,
                had_file ? "the file keeps the last saved record"
                         : "there is no save file: the record lives in memory only");
    return;
  }
  SaveDataUpdate.Raise(*this);
}

void SaveData::SerializeDefaultSaveData() {
  defaultSettings = json::ToText(*this, json::Style::Compact);
}

void SaveData::OnQuit() { DeserializeDefaultSaveData(); }

void SaveData::DeserializeDefaultSaveData() {
  if (defaultSettings.empty()) return;
  SavedFields fields{saveDataWrapper};
  if (const json::Result r = json::Overwrite(defaultSettings, fields); !r) {
    log::Errorf("[SAVE] the snapshot of the save record does not decode: {}", r.Describe());
    return;
  }
  saveDataWrapper = std::move(fields.saveDataWrapper);
}

}  // namespace rd

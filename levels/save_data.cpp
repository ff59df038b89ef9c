#include "levels/save_data.h"

#include <cassert>

#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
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

}  // namespace

std::string SaveData::path() const {
  const std::string& folder = DataFolderPath();
  return folder.empty() ? std::string() : storage::PathJoin(folder, kSaveFileName);
}

bool SaveData::HasSaveFile() const {
  const std::string file = path();
  return !file.empty() && storage::Exists(file);
}

void SaveData::Initialize() {
  if (HasSaveFile())
    Load();
  else
    Save();
}

void SaveData::Load() {
  log::Info("<color=purple>[SAVE] Load save data from existing file</color>");
  const std::string file = path();
  std::string text;
  if (const storage::Result read = storage::ReadText(file, text); !read) {
    StartOverAfterBadFile(file, read.message);
    return;
  }
  SaveDataWrapper record;
  if (const json::Result decoded = json::FromText(text, record); !decoded) {
    StartOverAfterBadFile(file, "cannot decode " + file + ": " + decoded.Describe());
    return;
  }
  if (record.Level < 1) {
    // Level numbers count from 1; the level-scene lookup cannot place anything lower.
    log::Errorf("[SAVE] {}: at /Level: {} is below 1; read as 1", file, record.Level);
    record.Level = 1;
  }
  saveDataWrapper = std::move(record);
  SaveDataUpdate.Raise(*this);
}

void SaveData::StartOverAfterBadFile(const std::string& file, const std::string& problem) {
  const std::string aside = storage::PathJoin(DataFolderPath(), kCorruptFileName);
  if (const storage::Result moved = storage::MoveAside(file, aside); moved) {
    log::Errorf("[SAVE] {}; kept the file as {} and started over from the initial record", problem,
                kCorruptFileName);
  } else {
    log::Errorf("[SAVE] {}; {}; started over from the initial record", problem, moved.message);
  }
  Save();
}

void SaveData::Save() {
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
  storage::Result error;
  if (!storage::DataFolder::Open(DataFolderPath(), &error)) {
    log::Errorf("[SAVE] cannot save: {}", error.message);
    return;
  }
  if (const storage::Result written = storage::WriteTextAtomic(file, text, writeOptions);
      !written) {
    log::Errorf("[SAVE] {}; the file keeps the last saved record", written.message);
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

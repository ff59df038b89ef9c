#pragma once
// The saved record's owner: keeps SaveDataWrapper in memory for every component, reads it from
// and writes it to "save_data.json" in the private data folder (AppPaths of the current world),
// and announces every read and write. One shared asset.
//
// The file is always written whole through an atomic replace, so a crash during a save leaves
// either the previous file or the new one. A file that exists but cannot be read or decoded is
// moved aside as "save_data.json.corrupt" (replacing an older one) and the game goes on with
// the record in memory, which at start-up is the asset's initial record, written as a fresh
// save. Storage faults are logged and fail only the operation; they never stop the game.

#include <string>

#include "levels/save_data_wrapper.h"
#include "platform/core/asset.h"
#include "platform/events/event.h"
#include "platform/storage/files.h"

namespace rd {

class SaveData : public Asset {
 public:
  static constexpr const char* kSaveFileName = "save_data.json";
  static constexpr const char* kCorruptFileName = "save_data.json.corrupt";

  // Raised after every successful Save and every Load.
  Event<SaveData&> SaveDataUpdate;
  // The live record. Its value stored with the asset is the initial record of a first launch.
  SaveDataWrapper saveDataWrapper;
  // How the save file is written; tests inject storage faults here.
  storage::WriteOptions writeOptions;

  template <class F>
  static void Describe(F& f) {
    f.Field("saveDataWrapper", &SaveData::saveDataWrapper);
  }

  // Load() when the save file exists, otherwise Save() of the initial record.
  void Initialize();
  // Replaces the whole record by the file's. Keys missing from the file take the defaults of a
  // new record; a Level below 1 is read as 1.
  void Load();
  // Writes the whole record, indented, replacing the file.
  void Save();
  bool HasSaveFile() const;

  // Takes a snapshot of the asset's values (a designer's operation) for OnQuit.
  void SerializeDefaultSaveData();
  // Puts the in-memory record back to the snapshot, if one was taken. Never touches the file.
  void OnQuit();

  const std::string& defaultSnapshot() const { return defaultSettings; }
  // Full path of the save file; empty while the world has no data folder.
  std::string path() const;

 private:
  void DeserializeDefaultSaveData();
  void StartOverAfterBadFile(const std::string& file, const std::string& problem);

  std::string defaultSettings;
};

}  // namespace rd

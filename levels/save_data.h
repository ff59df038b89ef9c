#pragma once
// The saved record's owner: keeps SaveDataWrapper in memory for every component, reads it from
// and writes it to "save_data.json" in the private data folder (AppPaths of the current world),
// and announces every read and write. One shared asset.
//
// The file is always written whole through an atomic replace, so a crash during a save leaves
// either the previous file or the new one; a symbolic link at its place is written through.
// A file that does not decode is kept aside as "save_data.json.corrupt" (then ".corrupt.1",
// ".corrupt.2", ...: the five newest are kept) and the game goes on with the record in memory,
// which at start-up is the asset's initial record, written as a fresh save. A file that exists
// but cannot be read (no permission) is not corrupt: the game plays with the record in memory
// and never writes over that file in this run. A level order naming no level scene of the
// build list (out of it, or a scene without sectors) is replaced by the initial record's. Storage faults are logged and fail only the
// operation; they never stop the game.

#include <optional>
#include <string>

#include "levels/save_data_wrapper.h"
#include "platform/core/asset.h"
#include "platform/events/event.h"
#include "platform/storage/files.h"

namespace rd {

class SaveData : public Asset {
 public:
  static constexpr const char* kSaveFileName = "save_data.json";
  // Suffix of kept-aside files, and how many of them are kept.
  static constexpr const char* kCorruptSuffix = ".corrupt";
  static constexpr int kCorruptFilesKept = 5;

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
  // Fails with a content error (kept as the run's, see level_scenes.h), before anything is
  // saved, when the initial record cannot be played: a Level below 1, or a played entry of its
  // level list naming no playable level scene. Without a build list there is nothing to check.
  void CheckInitialRecord();
  // Replaces the whole record by the file's (see save_data_file.h for how it is read). A level
  // order that names no level scene takes the initial record's; one saved before levels 6 to 9
  // moved ahead of the example scenes is moved with them; an initial one that would replace it
  // but names no level scene either is a content error. Level, Currency and the vibration,
  // sound and music switches stay the file's.
  void Load();
  // Writes the whole record, indented, replacing the file; not while the file is one that could
  // not be read.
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
  void RememberInitialRecord();
  void MendLevelOrder(SaveDataWrapper& record, const std::string& file) const;

  std::string defaultSettings;
  // The record the asset held when this run first used it: its level order replaces a saved
  // one that does not fit the build list.
  std::optional<SaveDataWrapper> initialRecord;
  // The save file exists but could not be read: it must not be written over.
  bool keepUnreadableFile = false;
};

}  // namespace rd

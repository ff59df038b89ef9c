#pragma once
// The saved record: the document of the save file. Plain records; the keys of the file are
// the field names below, in declaration order, every key every time.

#include <cstdint>
#include <vector>

namespace rd {

struct LevelInfo {
  int32_t levelSceneIndex = 0;  // build index of a level scene

  template <class F>
  static void Describe(F& f) {
    f.Field("levelSceneIndex", &LevelInfo::levelSceneIndex);
  }
};

// The level order. Entry k (from 0) gives the scene of levels k+1, k+1+n, k+1+2n, ... for a
// list of n entries.
struct LevelsData {
  // Armed: the list is reshuffled when the player next starts a new pass through it.
  bool needShuffle = true;
  // The entry used while LevelInfos is empty.
  LevelInfo Default;
  std::vector<LevelInfo> LevelInfos;

  template <class F>
  static void Describe(F& f) {
    f.Field("needShuffle", &LevelsData::needShuffle);
    f.Field("Default", &LevelsData::Default);
    f.Field("LevelInfos", &LevelsData::LevelInfos);
  }
};

struct SaveDataWrapper {
  int32_t Level = 1;               // the level the player is on, from 1; not wrapped to the list
  int32_t LevelCompletedStep = 0;  // leading sectors of that level already cleared
  bool VibrationsEnabled = false;
  // The settings panel's sound and music switches. Records older than these switches lack
  // the keys and load with both on.
  bool SoundEnabled = true;
  bool MusicEnabled = true;
  int32_t Currency = 0;  // the player's total money
  LevelsData levelsData;

  template <class F>
  static void Describe(F& f) {
    f.Field("Level", &SaveDataWrapper::Level);
    f.Field("LevelCompletedStep", &SaveDataWrapper::LevelCompletedStep);
    f.Field("VibrationsEnabled", &SaveDataWrapper::VibrationsEnabled);
    f.Field("SoundEnabled", &SaveDataWrapper::SoundEnabled);
    f.Field("MusicEnabled", &SaveDataWrapper::MusicEnabled);
    f.Field("Currency", &SaveDataWrapper::Currency);
    f.Field("levelsData", &SaveDataWrapper::levelsData);
  }
};

}  // namespace rd

#pragma once
// The level number and 1-based sector position that the states report, read from the saved
// record: the saved Level and the saved step + 1. Stands in for the level provider (its Level
// and Step) and, in the Win state, for the sectors provider's sector count, until those exist.

#include <cstdint>

#include "levels/save_data.h"

namespace rd::detail {

struct SavedProgress {
  int32_t level;
  int32_t stage;
};

inline SavedProgress ReadSavedProgress(const SaveData& save) {
  const SaveDataWrapper& record = save.saveDataWrapper;
  return {record.Level, record.LevelCompletedStep + 1};
}

}  // namespace rd::detail

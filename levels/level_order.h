#pragma once
// The rules of the level order: which scene a level number plays, the loader's wrapped level
// count, and when a new pass through the list reshuffles it. Level numbers count from 1.
// Remainders are C++'s %, with the sign of the dividend.

#include "levels/save_data_wrapper.h"

namespace rd::level_order {

// Build index of the scene of `level`: entry (level - 1) % n of the n entries, or the Default
// entry while the list is empty. Throws std::out_of_range for a level below 1 with a list.
int SceneBuildIndex(const LevelsData& levels, int level);

// `level` brought into 1..count by the wrap-around; an empty list has no wrap-around and
// keeps `level` as it is.
int WrapLevel(int level, int count);

// The level after `level`. The highest level number stays where it is rather than overflow:
// a level number never goes back, and only an edited file gets there (2^31 wins).
int NextLevel(int level);

// The two rules for having reached `level`, in this order: at the first level of a pass after
// the first (level > 1, level % n == 1) an armed list is disarmed and shuffled with the shared
// generator; at the second level of a pass or later (level >= 2, level % n >= 2) it is armed.
// Returns true when it shuffled, so the caller saves. An empty list has no rules.
bool ApplyShuffleRules(LevelsData& levels, int level);

}  // namespace rd::level_order

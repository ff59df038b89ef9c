/*
 * Maps level numbers onto the level list by remainder and decides when the list is reshuffled.
 * Nothing is kept here: the armed flag is needShuffle in the LevelsData that the caller passes in.
 */
#include "levels/level_order.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "levels/extension_methods.h"

namespace rd::level_order {

int SceneBuildIndex(const LevelsData& levels, int level) {
  const auto& list = levels.LevelInfos;
  if (list.empty()) return levels.Default.levelSceneIndex;
  // Some levels below 1 would wrap onto an entry (-4 % 5 is 0); none of them is a level.
  if (level < 1) {
    throw std::out_of_range("level " + std::to_string(level) + " has no place in the level list");
  }
  const int count = static_cast<int>(list.size());
  return list[static_cast<size_t>((level - 1) % count)].levelSceneIndex;
}

int WrapLevel(int level, int count) {
  if (count <= 0) return level;
  // With 5 levels, level 5 gives 4 % 5 + 1 = 5 and level 6 gives 1. The wider type keeps level - 1
  // from overflowing.
  return static_cast<int>((static_cast<long long>(level) - 1) % count) + 1;
}

int NextLevel(int level) {
  return level == std::numeric_limits<int>::max() ? level : level + 1;
}

bool ApplyShuffleRules(LevelsData& levels, int level) {
  const int count = static_cast<int>(levels.LevelInfos.size());
  if (count == 0) return false;
  bool shuffled = false;
  // With 5 levels this holds at 6, 11 and so on. Disarming makes a repeated call at the same level
  // keep the order.
  if (level > 1 && level % count == 1 && levels.needShuffle) {
    levels.needShuffle = false;
    ExtensionMethods::Shuffle(levels.LevelInfos);
    shuffled = true;
  }
  // Level 7 of 5 arms the list (remainder 2). With one or two entries the remainder never reaches
  // 2, so nothing arms here.
  if (level >= 2 && level % count >= 2) levels.needShuffle = true;
  return shuffled;
}

}  // namespace rd::level_order

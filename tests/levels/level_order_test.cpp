/*
 * Pins how a level number becomes a scene index: wrap-around over the list, the default entry for
 * an empty list, and the rules that reshuffle the list once per pass. The remaining tests cover
 * the shuffle itself and the transform reset. Shuffling draws from the process-wide
 * Random::Shared(), so tests that depend on its draws seed it first and compare its next value
 * with a separate generator given the same seed.
 */
#include "levels/level_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <vector>

#include "levels/extension_methods.h"
#include "platform/core/world.h"
#include "platform/random/random.h"

namespace rd {
namespace {

// Entries hold ten times their one-based position, so returning a position instead of the stored
// scene index fails. needShuffle keeps its default, armed, which the shuffle tests start from.
LevelsData List(int entries) {
  LevelsData levels;
  for (int k = 1; k <= entries; ++k) levels.LevelInfos.push_back(LevelInfo{k * 10});
  return levels;
}

std::vector<int> Scenes(const LevelsData& levels) {
  std::vector<int> out;
  for (const LevelInfo& info : levels.LevelInfos) out.push_back(info.levelSceneIndex);
  return out;
}

TEST(LevelOrder, LevelNumbersWrapAroundTheList) {
  const LevelsData five = List(5);
  struct Case {
    int level, scene;
  };
  // Level 7 of five gives (7 - 1) % 5 = 1, the second entry, 20. INT_MAX lands there too, since
  // 2147483646 % 5 is 1.
  const Case cases[] = {{1, 10}, {5, 50}, {6, 10}, {7, 20}, {11, 10}, {12, 20}, {INT_MAX, 20}};
  for (const Case& c : cases)
    EXPECT_EQ(level_order::SceneBuildIndex(five, c.level), c.scene) << c.level;
}

TEST(LevelOrder, ALevelBelowOneHasNoPlaceInAList) {
  const LevelsData five = List(5);
  for (int level : {0, -4, INT_MIN}) {
    EXPECT_THROW(level_order::SceneBuildIndex(five, level), std::out_of_range) << level;
  }
}

TEST(LevelOrder, AnEmptyListPlaysTheDefaultEntryWithoutWrapAround) {
  LevelsData empty;
  empty.Default.levelSceneIndex = 4;
  for (int level : {1, 12, 0, INT_MIN})
    EXPECT_EQ(level_order::SceneBuildIndex(empty, level), 4) << level;
  // A count of zero must return the level untouched, as a remainder by zero is undefined.
  EXPECT_EQ(level_order::WrapLevel(12, 0), 12);
}

TEST(LevelOrder, TheLoadersCountWrapsIntoOneToN) {
  struct Case {
    int level, count, wrapped;
  };
  // Exact multiples map to the count itself, not to 0: 5 of 5 stays 5, while 6 becomes 1.
  const Case cases[] = {{12, 5, 2}, {5, 5, 5}, {6, 5, 1},      {1, 1, 1},
                        {9, 1, 1},  {1, 3, 1}, {INT_MAX, 2, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(level_order::WrapLevel(c.level, c.count), c.wrapped) << c.level;
}

// Winning level after level from the first, for several lengths of the level list: on which
// levels reached the list is reshuffled, and whether it is armed afterwards.
TEST(LevelOrder, ReshufflesOncePerPassAndReArmsOnTheSecondLevelOfAPass) {
  struct Case {
    int entries;
    std::vector<int> shuffled_at;  // levels reached, 2..13
    std::vector<int> armed_after;  // levels after which needShuffle is set
  };
  // With three entries, level 4 has remainder 1, so it shuffles and disarms; level 5 has remainder
  // 2 and arms again, ready for level 7. Remainder 1 never occurs with one entry, nor remainder 2
  // with two.
  const Case cases[] = {
      {1, {}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},  // never reshuffled; stays armed
      {2, {3}, {2}},                                      // once only: nothing re-arms it
      {3, {4, 7, 10, 13}, {2, 3, 5, 6, 8, 9, 11, 12}},
      {5, {6, 11}, {2, 3, 4, 5, 7, 8, 9, 10, 12, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    Random::Shared().Seed(1234);
    LevelsData levels = List(c.entries);
    std::vector<int> shuffled_at, armed_after;
    // Levels must be visited in order on the same list, because each call acts on the needShuffle
    // left by the previous one.
    for (int level = 2; level <= 13; ++level) {
      const std::vector<int> before = Scenes(levels);
      const bool shuffled = level_order::ApplyShuffleRules(levels, level);
      if (shuffled) shuffled_at.push_back(level);
      if (levels.needShuffle) armed_after.push_back(level);
      // Sorted copies are compared because a shuffle may legally return the order it was given.
      std::vector<int> sorted_now = Scenes(levels), sorted_before = before;
      std::sort(sorted_now.begin(), sorted_now.end());
      std::sort(sorted_before.begin(), sorted_before.end());
      EXPECT_EQ(sorted_now, sorted_before) << "a reshuffle keeps every entry, level " << level;
      if (!shuffled) {
        EXPECT_EQ(Scenes(levels), before) << "level " << level;
      }
    }
    EXPECT_EQ(shuffled_at, c.shuffled_at);
    EXPECT_EQ(armed_after, c.armed_after);
  }
}

// Level 1 is the first level of the first pass, which plays the stored order: with two or
// more entries 1 % n is 1, so only the level > 1 test keeps it from reshuffling.
TEST(LevelOrder, LevelOneNeverReshuffles) {
  for (int entries : {2, 3, 5}) {
    Random::Shared().Seed(77);
    LevelsData levels = List(entries);
    const std::vector<int> before = Scenes(levels);
    EXPECT_FALSE(level_order::ApplyShuffleRules(levels, 1)) << entries;
    EXPECT_EQ(Scenes(levels), before) << entries;
    EXPECT_TRUE(levels.needShuffle) << entries;
    EXPECT_EQ(Random::Shared().Bits(), Random(77).Bits()) << "no draw, " << entries;
  }
}

TEST(LevelOrder, TheNextLevelStopsAtTheHighestNumber) {
  struct Case {
    int level, next;
  };
  // One more than INT_MAX would be signed overflow, so the top value maps to itself.
  const Case cases[] = {{1, 2}, {12, 13}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(level_order::NextLevel(c.level), c.next) << c.level;
}

TEST(LevelOrder, ADisarmedListIsNotReshuffledAndAnEmptyListHasNoRules) {
  LevelsData three = List(3);
  three.needShuffle = false;
  // Level 4 of three starts a pass, so only the cleared flag holds the reshuffle back.
  EXPECT_FALSE(level_order::ApplyShuffleRules(three, 4));
  EXPECT_FALSE(three.needShuffle);

  LevelsData empty;
  empty.needShuffle = false;
  for (int level : {2, 3, 4}) EXPECT_FALSE(level_order::ApplyShuffleRules(empty, level));
  EXPECT_FALSE(empty.needShuffle);
}

TEST(Shuffle, DrawsOncePerPositionFromItToTheEnd) {
  Random::Shared().Seed(99);
  std::vector<int> list{0, 1, 2, 3, 4, 5};
  ExtensionMethods::Shuffle(list);

  Random replay(99);
  std::vector<int> expected{0, 1, 2, 3, 4, 5};
  // Position i swaps with a draw from i up to 5, the bound 6 being excluded. Changing the bounds
  // or the direction gives another order for the same seed.
  for (int i = 0; i + 1 < 6; ++i) std::swap(expected[i], expected[replay.Range(i, 6)]);
  EXPECT_EQ(list, expected);
  EXPECT_EQ(Random::Shared().Bits(), replay.Bits()) << "no draw beyond the n - 1 swaps";
}

TEST(Shuffle, ShortListsDrawNothing) {
  // Zero is the risky length: an unsigned n - 1 would wrap to a huge count.
  for (size_t n : {0u, 1u}) {
    Random::Shared().Seed(5);
    std::vector<int> list(n, 7);
    ExtensionMethods::Shuffle(list);
    EXPECT_EQ(list, std::vector<int>(n, 7));
    EXPECT_EQ(Random::Shared().Bits(), Random(5).Bits()) << n;
  }
}

TEST(ResetTransformation, ZeroesTheWorldPositionBelowAMovedParent) {
  World world;
  SceneObject* parent = world.CreateObject("parent");
  // The child starts at world (5, 6, 7), being 3 + 2 * 1 and so on. Zeroing only its local
  // position would leave it at the parent's (3, 4, 5).
  parent->transform().SetLocalPosition(Vec3(3, 4, 5));
  parent->transform().SetLocalScale(Vec3(2));
  SceneObject* child = world.CreateObject("child", parent);
  child->transform().SetLocalPosition(Vec3(1, 1, 1));
  child->transform().SetLocalRotation(glm::angleAxis(0.5f, Vec3(0, 1, 0)));
  child->transform().SetLocalScale(Vec3(3));
  ExtensionMethods::ResetTransformation(child->transform());
  const Vec3 p = child->transform().position();
  EXPECT_NEAR(glm::length(p), 0.0f, 1e-5f);
  // Rotation and scale are reset locally, unlike the position, so the parent's scale of 2 still
  // applies. Quat takes w first, making this the identity.
  EXPECT_EQ(child->transform().localRotation(), Quat(1, 0, 0, 0));
  EXPECT_EQ(child->transform().localScale(), Vec3(1));
}

}  // namespace
}  // namespace rd

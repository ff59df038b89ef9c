/*
 * Checks what a seed promises and how raw 64-bit draws become ints, floats and rotations. Two
 * generators with equal seeds must stay in step through mixed kinds of draw, so several tests
 * compare one against a twin, which also shows how much of the stream a call uses up. The rest
 * check bounds, extreme ranges and evenness. Int ranges leave out the upper bound while float
 * ranges include both.
 */
#include "platform/random/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rd {
namespace {

// Takes the generator by reference, so the caller's stream moves on by these draws and the next
// comparison starts where this one stopped.
std::vector<int> Draws(Random& r, int n, int lo, int hi) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(r.Range(lo, hi));
  return v;
}

TEST(Random, SameSeedSameStream) {
  Random a(1234);
  Random b(999);
  // Seeding after construction must replace the whole state, leaving nothing of seed 999.
  b.Seed(1234);
  EXPECT_EQ(Draws(a, 50, -10, 10), Draws(b, 50, -10, 10));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(a.Range(-3.f, 3.f), b.Range(-3.f, 3.f));
  const glm::quat qa = a.Rotation();
  const glm::quat qb = b.Rotation();
  EXPECT_EQ(qa, qb);

  Random c(1235);
  EXPECT_NE(Draws(a, 50, 0, 1000000), Draws(c, 50, 0, 1000000));
}

// Replays depend on these exact numbers on every platform: a change of generator, of the
// seeding, or a switch to the standard distributions (whose output varies by library) shows
// up here.
TEST(Random, StreamIsPinnedForReplays) {
  Random r(42);
  EXPECT_EQ(Draws(r, 8, 0, 100), (std::vector<int>{6, 24, 50, 62, 81, 28, 36, 44}));
  // These floats carry on after the eight ints above, so the amount of stream an int draw uses up
  // is pinned too.
  const std::array<float, 4> floats{-0.452251881f, -0.219458297f, -0.975234509f, 0.0474111475f};
  for (float expected : floats) EXPECT_EQ(r.Range(-1.f, 1.f), expected);

  // The standard requires this of every std::mt19937_64: the 10000th draw with the default
  // seed 5489.
  Random standard(5489);
  for (int i = 0; i < 9999; ++i) standard.Bits();
  EXPECT_EQ(standard.Bits(), 9981545732273789042ull);
}

TEST(Random, IntRangeExcludesTheUpperBound) {
  struct Case {
    int lo, hi;
  };
  const Case cases[] = {{0, 2}, {-3, 2}, {5, 6}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 3, INT_MAX}};
  Random r(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    // One flag for each value, indexed by its distance from lo: {-3, 2} gives 5 flags, and -3 sets
    // flag 0. With 5 values, the chance that 400 even draws miss a given one is 0.8^400, around
    // 1e-39.
    std::vector<bool> seen(static_cast<std::size_t>(std::int64_t(c.hi) - c.lo), false);
    for (int i = 0; i < 400; ++i) {
      const int v = r.Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen[static_cast<std::size_t>(std::int64_t(v) - c.lo)] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s) << "a value of the range never came up";
  }
}

TEST(Random, IntRangeSpanningAllIntsDoesNotOverflow) {
  Random r(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // The span here is 2^32 - 1, which does not fit an int, so hi - lo cannot be computed in that
    // type.
    const int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative = negative || v < 0;
    positive = positive || v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, EmptyIntRangeReturnsMinAndDrawsNothing) {
  Random a(11);
  Random b(11);
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 3), 5);
  // Equal next outputs show that neither empty range, equal or reversed, advanced the stream.
  EXPECT_EQ(a.Bits(), b.Bits());
}

TEST(Random, IntRangeIsEven) {
  Random r(2024);
  std::array<int, 4> counts{};
  // Each count has mean 10000 and deviation sqrt(40000 * 1/4 * 3/4), about 87.
  const int n = 40000;
  for (int i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(r.Range(0, 4))];
  for (int c : counts) EXPECT_NEAR(c, n / 4, 600);  // ~7 standard deviations
}

TEST(Random, FloatRangeIncludesBothBounds) {
  using random_detail::RangeFromBits;
  EXPECT_EQ(RangeFromBits(0, -1.f, 1.f), -1.f);
  EXPECT_EQ(RangeFromBits(~0ull, -1.f, 1.f), 1.f);
  // The top bit pattern must give the upper bound exactly, not a neighbouring float reached by
  // rounding.
  EXPECT_EQ(RangeFromBits(~0ull, 0.1f, 0.7f), 0.7f);
  EXPECT_EQ(RangeFromBits(~0ull, -1e30f, 3e38f), 3e38f);
  EXPECT_EQ(RangeFromBits(0, 2.f, -2.f), -2.f);  // reversed bounds are the same range
  EXPECT_EQ(RangeFromBits(~0ull, 2.f, -2.f), 2.f);
  EXPECT_EQ(RangeFromBits(0x8000000000000000ull, 4.f, 4.f), 4.f);

  Random r(5);
  // Each starts at the opposite end, so the first draw replaces them both, or equals them.
  float lowest = 1, highest = -1;
  for (int i = 0; i < 2000; ++i) {
    const float v = r.Range(-1.f, 1.f);
    ASSERT_GE(v, -1.f);
    ASSERT_LE(v, 1.f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_LT(lowest, -0.99f);
  EXPECT_GT(highest, 0.99f);
}

// Moments of a uniform point on the unit 3-sphere: E[c^2] = 1/4 and E[c^4] = 1/8 for each
// component. Uniform Euler angles or a normalised cube sample miss them.
TEST(Random, RotationsAreUnitAndUniform) {
  Random r(77);
  const int n = 20000;
  std::array<double, 4> second{}, fourth{};
  for (int i = 0; i < n; ++i) {
    const glm::quat q = r.Rotation();
    ASSERT_NEAR(glm::length(q), 1.0f, 1e-6f);
    const std::array<double, 4> c{q.x, q.y, q.z, q.w};
    for (std::size_t k = 0; k < 4; ++k) {
      second[k] += c[k] * c[k] / n;
      fourth[k] += c[k] * c[k] * c[k] * c[k] / n;
    }
  }
  for (std::size_t k = 0; k < 4; ++k) {
    // c^2 has a deviation of 1/4, so its mean over 20000 samples strays by about 0.0018; the
    // tolerance is over five times that.
    EXPECT_NEAR(second[k], 0.25, 0.01) << "component " << k;
    EXPECT_NEAR(fourth[k], 0.125, 0.01) << "component " << k;
  }
}

TEST(Random, SharedIsOneGeneratorAndSeedable) {
  Random& shared = Random::Shared();
  EXPECT_EQ(&shared, &Random::Shared());
  // This reseeds the one shared generator, and the new state outlasts the test.
  shared.Seed(99);
  Random copy(99);
  EXPECT_EQ(shared.Range(0, 1000), copy.Range(0, 1000));
  EXPECT_EQ(shared.seed(), 99u);
}

TEST(Random, EntropySeedIsRecordedForReplay) {
  Random a;
  Random replay(a.seed());
  EXPECT_EQ(Draws(a, 20, 0, 1 << 30), Draws(replay, 20, 0, 1 << 30));
}

}  // namespace
}  // namespace rd

// Values at the edge of their types: ints near their limits and durations that overflowed.
#include <gtest/gtest.h>

#include <limits>

#include "advance.h"
#include "platform/core/world.h"
#include "platform/tween/tween_system.h"

namespace rd {
namespace {

using tween_test::Advance;

TEST(TweenHugeValuesTest, IntTweensEndOnTheIntsLimitsAndSaturateAnOvershoot) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  const struct {
    int end;
    Ease ease;
    int atHalf;
  } cases[] = {
      {kMax, Ease::Linear, 1073741824},  // the int's largest is 2^31 as a float
      {kMin, Ease::Linear, -1073741824},
      {2'100'000'000, Ease::OutBack, kMax},  // the overshoot goes past the int's range
  };
  for (const auto& c : cases) {
    World world;
    int v = 0;
    Tweens(world).To([&] { return v; }, [&](int x) { v = x; }, c.end, 1).SetEase(c.ease);
    Advance(world, 0.5);
    EXPECT_EQ(v, c.atHalf) << c.end;
    Advance(world, 0.6);
    EXPECT_EQ(v, c.end);
  }
}

TEST(TweenHugeValuesTest, ATweenOfInfiniteDurationCompletesOnItsEnd) {
  // A distance over a speed of 1e-30 makes such a duration.
  World world;
  float v = 0;
  Tween t = Tweens(world).To([&] { return v; }, [&](float x) { v = x; }, 10.0f, std::numeric_limits<float>::infinity());
  Advance(world, 1);
  EXPECT_NEAR(v, 0, 1e-6f) << "a second of forever has barely moved it";
  t.Kill(true);
  EXPECT_EQ(v, 10);
  EXPECT_TRUE(t.IsComplete());
}

}  // namespace
}  // namespace rd

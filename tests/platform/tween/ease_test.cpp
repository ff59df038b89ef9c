#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace rd {
namespace {

struct Family {
  Ease in, out, inOut;
  bool halves;  // InOut is In and Out at double speed (Back and Elastic have their own InOut)
};

constexpr Family kFamilies[] = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
};

std::string Name(Ease e) { return std::string(ToString(e)); }

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (const auto& [e, name] : json::EnumNames<Ease>::values) {
    SCOPED_TRACE(std::string(name));
    EXPECT_NEAR(Evaluate(e, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(e, 1), 1.0f, 1e-6f);
    // Outside the duration the curve holds its ends.
    EXPECT_NEAR(Evaluate(e, -0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(e, 1.5f), 1.0f, 1e-6f);
  }
}

// Out is In played backwards, InOut is point-symmetric about its middle, and mostly InOut
// is In squeezed into the first half and Out into the second: together these pin each
// formula down to its family.
TEST(EaseTest, FamiliesAreMirrorImagesAndInOutJoinsTheHalves) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(Name(f.in));
    EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f);
    for (float t = 0; t <= 1.0001f; t += 0.05f) {
      EXPECT_NEAR(Evaluate(f.out, t), 1 - Evaluate(f.in, 1 - t), 2e-5f) << "t=" << t;
      EXPECT_NEAR(Evaluate(f.inOut, t), 1 - Evaluate(f.inOut, 1 - t), 2e-5f) << "t=" << t;
      if (!f.halves) continue;
      if (t <= 0.5f)
        EXPECT_NEAR(Evaluate(f.inOut, t), Evaluate(f.in, 2 * t) / 2, 2e-5f) << "t=" << t;
      else
        EXPECT_NEAR(Evaluate(f.inOut, t), 0.5f + Evaluate(f.out, 2 * t - 1) / 2, 2e-5f) << "t=" << t;
    }
  }
}

TEST(EaseTest, KnownMidpointsAndOvershoot) {
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InCubic, 0.5f), 0.125f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuint, 0.5f), 1 - 1 / 32.0f);
  EXPECT_NEAR(Evaluate(Ease::InSine, 0.5f), 1 - std::cos(3.14159265f / 4), 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::InExpo, 0.5f), 1 / 32.0f, 1e-6f);
  // Back dips below the start by about 10%; Elastic swings past the end.
  float minBack = 1;
  float maxElastic = 0;
  for (float t = 0; t <= 1; t += 0.01f) {
    minBack = std::min(minBack, Evaluate(Ease::InBack, t));
    maxElastic = std::max(maxElastic, Evaluate(Ease::OutElastic, t));
  }
  EXPECT_NEAR(minBack, -0.1f, 0.01f);
  EXPECT_GT(maxElastic, 1.3f);
}

TEST(EaseTest, MonotonicCurvesNeverTurnBack) {
  for (const auto& [e, name] : json::EnumNames<Ease>::values) {
    if (!IsMonotonic(e)) continue;
    SCOPED_TRACE(std::string(name));
    float last = 0;
    for (float t = 0; t <= 1.0001f; t += 0.01f) {
      float v = Evaluate(e, t);
      EXPECT_GE(v, last - 1e-6f) << "t=" << t;
      last = v;
    }
  }
}

}  // namespace
}  // namespace rd

/*
 * Checks how a slider constrains its value and when it tells its listeners. The table tests set
 * the range and rounding first and the value last, then read it back both raw and normalized. The
 * event tests start from a slider at 8 with a maximum of 10 and record each notification, so that
 * changes to the range or rounding can be seen to raise events just as SetValue does, but only
 * when the stored value moves.
 */
#include "platform/ui/slider.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"

#include <string>
#include <vector>

namespace rd {
namespace {

// The normalized value is (value - min) / (max - min), so a range running from 5 down to 0 puts 1
// at (1 - 5) / (0 - 5) = 0.8. An empty range gives 0 instead of dividing by zero. Halves round to
// the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
struct ValueCase {
  const char* name;
  float min, max;
  bool whole;
  float set;
  float value;
  float normalized;
};

class SliderValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SliderValue, IsClampedToTheRangeAndRoundedWhenWhole) {
  const ValueCase& c = GetParam();
  Slider s;
  s.SetMinValue(c.min);
  s.SetMaxValue(c.max);
  s.SetWholeNumbers(c.whole);
  s.SetValue(c.set);
  EXPECT_FLOAT_EQ(s.value(), c.value);
  EXPECT_FLOAT_EQ(s.normalizedValue(), c.normalized);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, SliderValue,
    ::testing::Values(ValueCase{"Inside", 0, 1, false, 0.3f, 0.3f, 0.3f},
                      ValueCase{"AboveMax", 0, 1, false, 2, 1, 1},
                      ValueCase{"BelowMin", 0, 1, false, -1, 0, 0},
                      ValueCase{"FractionKeptWhenNotWhole", 0, 5, false, 2.25f, 2.25f, 0.45f},
                      ValueCase{"WholeRoundsDown", 0, 5, true, 2.4f, 2, 0.4f},
                      ValueCase{"WholeRoundsUp", 0, 5, true, 2.6f, 3, 0.6f},
                      ValueCase{"WholeHalfToEvenDown", 0, 5, true, 2.5f, 2, 0.4f},
                      ValueCase{"WholeHalfToEvenUp", 0, 5, true, 3.5f, 4, 0.8f},
                      ValueCase{"WholeClampedFirst", 0, 5, true, 9.7f, 5, 1},
                      ValueCase{"ReversedRange", 5, 0, false, 1, 1, 0.8f},
                      ValueCase{"ReversedRangeClamps", 5, 0, false, 7, 5, 0},
                      ValueCase{"EmptyRange", 2, 2, false, 7, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class SliderEvents : public ::testing::Test {
 protected:
  SliderEvents() {
    // The maximum goes up before the value is set, as a lower one would clamp the 8. Subscribing
    // last keeps these setup changes out of the record.
    slider.SetMaxValue(10);
    slider.SetValue(8);
    sub = slider.onValueChanged.Subscribe([this](float v) { raised.push_back(v); });
  }
  Slider slider;
  std::vector<float> raised;
  Connection sub;
};

TEST_F(SliderEvents, RaisedWithTheNewValueOnlyWhenItChanges) {
  slider.SetValue(8);    // same value
  slider.SetValue(12);   // clamped to 10
  slider.SetValue(11);   // clamped to 10 again: no change
  // Stores 3 silently, so the 4.5 set below is compared with 3 and not with the last value raised.
  slider.SetValueWithoutNotify(3);
  slider.SetMaxValue(20);  // the value 3 still fits
  slider.SetValue(4.5f);
  slider.SetWholeNumbers(true);  // 4.5 rounds to 4
  slider.SetMaxValue(2);         // 4 no longer fits
  slider.SetMinValue(-5);        // 2 still fits
  EXPECT_EQ(raised, (std::vector<float>{10, 4.5f, 4, 2}));
  EXPECT_FLOAT_EQ(slider.value(), 2);
}

TEST_F(SliderEvents, NormalizedValueMapsOntoTheRange) {
  slider.SetMinValue(2);
  slider.SetNormalizedValue(0.25f);
  // The range is now 2 to 10, so 0.25 gives 2 + 0.25 * 8 = 4. An input of 3 is clamped to 1 and
  // gives the maximum. Raising the minimum to 2 left the value at 8 and so added no event.
  EXPECT_FLOAT_EQ(slider.value(), 4);
  slider.SetNormalizedValue(3);
  EXPECT_FLOAT_EQ(slider.value(), 10);
  EXPECT_EQ(raised, (std::vector<float>{4, 10}));
}

// A throwing value listener fails alone: the listeners after it still hear the new value.
TEST_F(SliderEvents, AThrowingValueListenerFailsAlone) {
  log::LogCapture capture;
  // Sits between the fixture's recorder and the one below, so the two lists show that listeners on
  // both sides of the failure got the value.
  Connection fail = slider.onValueChanged.Subscribe([](float) { throw 7; });
  std::vector<float> heard;
  Connection keep = slider.onValueChanged.Subscribe([&](float v) { heard.push_back(v); });
  slider.SetValue(5);
  EXPECT_EQ(raised, (std::vector<float>{5}));
  EXPECT_EQ(heard, (std::vector<float>{5}));
  EXPECT_EQ(capture.errors.size(), 1u);
}

}  // namespace
}  // namespace rd

/*
 * Sends requests to the Haptics service of a fresh world and checks both what it records and what
 * it passes on to the device. The history tests read the recorded requests back, stepping the
 * world where frame and time matter. The routing tests install a fake backend that writes to a
 * list owned by the test, so the order of device calls can be compared.
 */
#include "platform/haptics/haptics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace rd {
namespace {

// Records what reaches the device; `typed` says whether it can render typed haptics.
class FakeBackend : public HapticsBackend {
 public:
  FakeBackend(std::vector<std::string>& log, bool typed) : log_(log), typed_(typed) {}
  void Vibrate() override { log_.push_back("vibrate"); }
  bool Play(HapticType type, bool rumble) override {
    log_.push_back(std::string(ToString(type)) + (rumble ? "+rumble" : ""));
    // The call is logged before support is reported, so a refused type still shows up in the log;
    // false is what makes a request with fallback go on to Vibrate.
    return typed_;
  }

 private:
  std::vector<std::string>& log_;
  bool typed_;
};

class HapticsTest : public ::testing::Test {
 protected:
  HapticsTest() { world.clock().physicsStep = 1000; }
  World world;
  // Declared after the world because members are initialised in order and the service is fetched
  // from it.
  Haptics& haptics = world.Service<Haptics>();
};

TEST_F(HapticsTest, HistoryRecordsEveryRequestWithItsTypeAndFrame) {
  haptics.Vibrate();
  world.Step(0.25);
  haptics.Play(HapticType::HeavyImpact);
  haptics.Play(HapticType::Selection, true, true);
  haptics.Play(HapticType::None);

  const auto& h = haptics.history();
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[0].kind, HapticRequest::Kind::Vibrate);
  EXPECT_EQ(h[0].frame, 0u);
  EXPECT_EQ(h[1].kind, HapticRequest::Kind::Typed);
  EXPECT_EQ(h[1].type, HapticType::HeavyImpact);
  EXPECT_FALSE(h[1].fallbackToVibrate || h[1].rumbleController);
  EXPECT_EQ(h[1].frame, 1u);
  EXPECT_DOUBLE_EQ(h[1].realTime, 0.25);
  EXPECT_EQ(h[2].type, HapticType::Selection);
  EXPECT_TRUE(h[2].fallbackToVibrate && h[2].rumbleController);
  EXPECT_EQ(h[3].type, HapticType::None);
  EXPECT_EQ(haptics.requestCount(), 4u);
}

TEST_F(HapticsTest, HistoryKeepsTheLatestRequestsAndCountsAll) {
  // Three more than fit, so the oldest three drop out. The last index is the capacity plus 2, so
  // the check for Failure at the back holds only while the capacity is even.
  for (size_t i = 0; i < Haptics::kHistoryCapacity + 3; ++i)
    haptics.Play(i % 2 ? HapticType::Success : HapticType::Failure);
  EXPECT_EQ(haptics.history().size(), Haptics::kHistoryCapacity);
  EXPECT_EQ(haptics.requestCount(), Haptics::kHistoryCapacity + 3);
  EXPECT_EQ(haptics.history().back().type, HapticType::Failure);  // the last, i even
  haptics.ClearHistory();
  EXPECT_TRUE(haptics.history().empty());
}

struct BackendCase {
  const char* name;
  bool typedSupported;
  HapticType type;
  bool fallback;
  bool rumble;
  std::vector<std::string> reached;
};

class HapticsBackendRouting : public HapticsTest, public ::testing::WithParamInterface<BackendCase> {};

TEST_P(HapticsBackendRouting, RequestsReachTheBackendWithFallback) {
  const BackendCase& c = GetParam();
  std::vector<std::string> log;
  haptics.SetBackend(std::make_unique<FakeBackend>(log, c.typedSupported));
  haptics.Play(c.type, c.fallback, c.rumble);
  // With Success unsupported and fallback on, the log reads "Success", then "vibrate". None leaves
  // it empty even with fallback on, yet still counts in the history.
  EXPECT_EQ(log, c.reached);
  EXPECT_EQ(haptics.history().size(), 1u);  // recorded whatever the device did
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Haptics, HapticsBackendRouting,
    ::testing::Values(
        BackendCase{"Typed", true, HapticType::LightImpact, false, false, {"LightImpact"}},
        BackendCase{"TypedWithRumble", true, HapticType::Warning, true, true, {"Warning+rumble"}},
        BackendCase{"UnsupportedWithoutFallback", false, HapticType::Success, false, false, {"Success"}},
        BackendCase{"UnsupportedFallsBack", false, HapticType::Success, true, false, {"Success", "vibrate"}},
        BackendCase{"NoneRendersNothing", true, HapticType::None, true, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HapticsTest, PlainVibrationReachesTheBackend) {
  std::vector<std::string> log;
  haptics.SetBackend(std::make_unique<FakeBackend>(log, true));
  haptics.Vibrate();
  EXPECT_EQ(log, (std::vector<std::string>{"vibrate"}));
}

TEST(HapticType, OrderIsFixedWithSelectionFirst) {
  // An empty initialiser gives the enumerator with value 0, so whatever stands there is the
  // default type. Inserting one ahead of SoftImpact would shift the 8 and 9 below.
  EXPECT_EQ(HapticType{}, HapticType::Selection);
  EXPECT_EQ(static_cast<int>(HapticType::SoftImpact), 8);
  EXPECT_EQ(static_cast<int>(HapticType::None), 9);
  EXPECT_EQ(ToString(HapticType::MediumImpact), "MediumImpact");
}

}  // namespace
}  // namespace rd

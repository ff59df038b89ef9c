#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/log/log.h"

namespace rd {
namespace {

constexpr double kFrame = 1.0 / 60;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { world.clock().physicsStep = 1000; }
  World world;
  Input& input = world.Service<Input>();
};

// One frame's queue, as a string of steps: d = down, u = up, m = move.
void QueuePointer(Input& input, const std::string& steps) {
  for (char c : steps) {
    if (c == 'd') input.QueuePointerDown({0.5f, 0.5f});
    if (c == 'u') input.QueuePointerUp({0.5f, 0.5f});
    if (c == 'm') input.QueuePointerMove({0.5f, 0.5f});
  }
}

// Per frame: "P" pressed, "H" held, "R" released, "-" none of them, e.g. "PR".
std::string Flags(const Input& input) {
  std::string s;
  if (input.pointerPressed()) s += 'P';
  if (input.pointerHeld()) s += 'H';
  if (input.pointerReleased()) s += 'R';
  return s.empty() ? "-" : s;
}

struct PointerCase {
  const char* name;
  std::vector<std::string> queued;    // what is queued before each frame
  std::vector<std::string> expected;  // flags seen in that frame
};

class PointerFrames : public InputTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerFrames, PressAndReleaseCountOncePerFrame) {
  const PointerCase& c = GetParam();
  ASSERT_EQ(c.queued.size(), c.expected.size());
  for (size_t f = 0; f < c.queued.size(); ++f) {
    QueuePointer(input, c.queued[f]);
    world.Step(kFrame);
    EXPECT_EQ(Flags(input), c.expected[f]) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Input, PointerFrames,
    ::testing::Values(
        PointerCase{"HoldAcrossFrames", {"d", "", "", "u", ""}, {"PH", "H", "H", "R", "-"}},
        PointerCase{"TapInOneFrame", {"du", "", ""}, {"PR", "-", "-"}},
        // A second tap in the same frame is not lost: it lands in the next frame.
        PointerCase{"TwoTapsInOneFrame", {"dudu", "", ""}, {"PR", "PR", "-"}},
        PointerCase{"ThreeTapsInOneFrame", {"dududu", "", "", ""}, {"PR", "PR", "PR", "-"}},
        PointerCase{"ReleaseAndPressAgainWhileHeld", {"d", "ud", "", "u"}, {"PH", "PHR", "H", "R"}},
        PointerCase{"PressWhileHeldIsIgnored", {"d", "d", "u"}, {"PH", "H", "R"}},
        PointerCase{"ReleaseWhileUpIsIgnored", {"u", "m", "du"}, {"-", "-", "PR"}},
        PointerCase{"NothingQueuedNothingSeen", {"", ""}, {"-", "-"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, PositionIsNormalisedFromBottomLeftAndScaledToTheScreen) {
  EXPECT_EQ(input.screenSize(), Vec2(1080, 1920));  // portrait phone by default
  input.SetScreenSize(800, 600);
  input.QueuePointerDown({0.25f, 0.75f});
  input.QueuePointerMove({0.5f, 0.1f});
  world.Step(kFrame);
  EXPECT_EQ(input.pointerNormalized(), Vec2(0.5f, 0.1f));
  EXPECT_EQ(input.pointerPosition(), Vec2(400, 60));
  EXPECT_EQ(input.ScreenToNormalized({200, 450}), Vec2(0.25f, 0.75f));
  ASSERT_EQ(input.pointerEvents().size(), 2u);
  EXPECT_EQ(input.pointerEvents()[0].kind, PointerEvent::Kind::Down);
  EXPECT_EQ(input.pointerEvents()[0].normalized, Vec2(0.25f, 0.75f));
  EXPECT_EQ(input.pointerEvents()[1].kind, PointerEvent::Kind::Move);

  world.Step(kFrame);
  EXPECT_TRUE(input.pointerEvents().empty());
  EXPECT_EQ(input.pointerNormalized(), Vec2(0.5f, 0.1f));  // stays where it was last seen
}

TEST_F(InputTest, KeysByNameIgnoringCase) {
  input.QueueKey("Space", true);
  world.Step(kFrame);
  EXPECT_TRUE(input.KeyPressed("space"));
  EXPECT_TRUE(input.KeyHeld("SPACE"));
  EXPECT_FALSE(input.KeyPressed("A"));
  world.Step(kFrame);
  EXPECT_FALSE(input.KeyPressed("Space"));
  EXPECT_TRUE(input.KeyHeld("Space"));
  input.QueueKey("space", false);
  world.Step(kFrame);
  EXPECT_TRUE(input.KeyReleased("Space"));
  EXPECT_FALSE(input.KeyHeld("Space"));
}

TEST_F(InputTest, KeyTappedTwiceInOneFramePressesInTwoFrames) {
  for (int i = 0; i < 2; ++i) {
    input.QueueKey("A", true);
    input.QueueKey("A", false);
  }
  // A pointer tap queued after the second key press waits with it, keeping the order.
  input.QueuePointerDown({0.5f, 0.5f});
  world.Step(kFrame);
  EXPECT_TRUE(input.KeyPressed("A") && input.KeyReleased("A"));
  EXPECT_FALSE(input.pointerPressed());
  world.Step(kFrame);
  EXPECT_TRUE(input.KeyPressed("A") && input.KeyReleased("A"));
  EXPECT_TRUE(input.pointerPressed());
  world.Step(kFrame);
  EXPECT_FALSE(input.KeyPressed("A") || input.KeyReleased("A"));
}

// The game reads "pressed this frame" from OnFrame; what a behaviour queues there is seen
// by the next frame's behaviours.
class TapReader : public Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void OnFrame() override {
    Input& in = world().Service<Input>();
    seen.push_back(in.pointerPressed());
    if (queueTap) {
      queueTap = false;
      in.QueuePointerDown({0.1f, 0.1f});
      in.QueuePointerUp({0.1f, 0.1f});
    }
  }
  bool queueTap = false;
  std::vector<bool> seen;
};

TEST_F(InputTest, BehavioursSeeTheFrameSampledBeforeTheirOnFrame) {
  auto* reader = world.CreateObject("reader")->AddComponent<TapReader>();
  input.QueuePointerDown({0.5f, 0.5f});
  input.QueuePointerUp({0.5f, 0.5f});
  world.Step(kFrame);
  reader->queueTap = true;
  world.Step(kFrame);
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_EQ(reader->seen, (std::vector<bool>{true, false, true, false}));
}

TEST_F(InputTest, APressTheUiMarkedIsNotTheGamesAndTheNextPressStartsUnmarked) {
  // What the UI system does from OnSampled when the press lands on a panel.
  bool mark = true;
  Connection ui = input.OnSampled.Subscribe([&] {
    if (input.pointerPressed() && mark) input.MarkPointerOverUi(true);
  });
  QueuePointer(input, "du");
  world.Step(kFrame);
  EXPECT_TRUE(input.pointerPressed());
  EXPECT_FALSE(input.pointerPressedOnGame());
  world.Step(kFrame);  // no press: the mark stays with the pointer's latest press
  EXPECT_TRUE(input.pointerOverUi());
  mark = false;
  QueuePointer(input, "du");
  world.Step(kFrame);
  EXPECT_FALSE(input.pointerOverUi());
  EXPECT_TRUE(input.pointerPressedOnGame());
}

TEST_F(InputTest, AThrowingSampledHandlerFailsAlone) {
  const std::function<void()> failures[] = {[] { throw std::runtime_error("handler failed"); }, [] { throw 7; }};
  for (const auto& fail : failures) {
    log::LogCapture capture;
    int after = 0;
    Connection bad = input.OnSampled.Subscribe(fail);
    Connection good = input.OnSampled.Subscribe([&] { ++after; });
    EXPECT_NO_THROW(world.Step(kFrame));
    bad.Disconnect();
    EXPECT_NO_THROW(world.Step(kFrame));
    EXPECT_EQ(after, 2);
    EXPECT_EQ(capture.errors.size(), 1u);
  }
}

}  // namespace
}  // namespace rd

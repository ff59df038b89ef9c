// The clocks through the frame loop: equal intervals of frames or physics steps compare equal
// wherever in the run they fall, so "exactly one interval later" is one definite frame.

#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"

namespace rd {
namespace {

// Records the game time each physics step runs at.
struct StepStamps : Behaviour {
  int steps = 0;
  double last = -1;
  void OnPhysicsStep() override {
    ++steps;
    last = world().clock().Time();
  }
};

struct RateCase {
  int fps;
  float interval;  // seconds, as a float setting holds them
  float timeScale;
};

TEST(ClockTest, AnIntervalOfWholeFramesIsReachedOnItsFrameWhereverItStarts) {
  const RateCase cases[] = {{24, 0.25f, 1}, {30, 0.1f, 1}, {50, 0.2f, 1},  {60, 0.2f, 1},   {60, 0.3f, 1},
                            {60, 1, 1},     {90, 0.5f, 1}, {120, 0.1f, 1}, {144, 0.25f, 1}, {60, 0.1f, 0.5f}};
  for (const RateCase& c : cases) {
    const int frames = static_cast<int>(c.interval * static_cast<float>(c.fps) / c.timeScale + 0.5f);
    for (int start : {0, 1, 13, 250, 20000}) {
      SCOPED_TRACE(std::to_string(c.fps) + " fps, interval " + std::to_string(c.interval) + ", time scale " +
                   std::to_string(c.timeScale) + ", from frame " + std::to_string(start));
      World world;
      world.clock().physicsStep = 1000;  // frames only
      world.clock().timeScale = c.timeScale;
      for (int i = 0; i < start; ++i) world.Step(1.0 / c.fps);
      const double stamp = world.clock().Time();
      for (int i = 0; i < frames - 1; ++i) world.Step(1.0 / c.fps);
      EXPECT_LT(world.clock().TicksSince(stamp), Clock::Ticks(c.interval)) << "a frame early";
      world.Step(1.0 / c.fps);
      EXPECT_EQ(world.clock().TicksSince(stamp), Clock::Ticks(c.interval)) << "on its frame";
    }
  }
}

TEST(ClockTest, PhysicsStepsKeepPaceWithGameTimeAndRunOnExactMultiplesOfTheirStep) {
  for (int fps : {30, 50, 60, 144}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    World world;
    auto* stamps = world.CreateObject("Stamps")->AddComponent<StepStamps>();
    for (int i = 0; i < 600 * fps; ++i) world.Step(1.0 / fps);  // ten minutes
    EXPECT_DOUBLE_EQ(world.clock().gameTime, 600.0);
    EXPECT_EQ(stamps->steps, 30000) << "no step lost or gained to rounding";
    EXPECT_EQ(Clock::Ticks(stamps->last), Clock::Ticks(600.0));
    EXPECT_EQ(world.clock().physicsTime, world.clock().gameTime);
  }
}

}  // namespace
}  // namespace rd

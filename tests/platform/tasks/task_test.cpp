/*
 * Pins down how a Task coroutine runs, fails, waits and dies. A body starts inside the call and
 * goes on until something really suspends it; from then on world.Step resumes it. Exceptions go to
 * whoever awaits or, when the task has been dropped, to the log. An unfinished task is either
 * cancelled by its owner or dropped, in which case the scheduler keeps it as detached until it
 * ends or the World goes.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/tasks/task.h"
#include "platform/tasks/waits.h"

namespace rd {
namespace {

Task<int> Immediate(int v) { co_return v; }
Task<int> ChainOfImmediates(std::vector<std::string>* trace) {
  trace->push_back("outer begins");
  int a = co_await Immediate(1);
  // A zero delay completes at once, so no Step is needed anywhere in this chain.
  co_await Delay(0);
  int b = co_await Immediate(2);
  trace->push_back("outer ends");
  co_return a + b;
}

TEST(TaskTest, EagerChainOfAtOnceCompletionsFinishesBeforeTheCallersNextLine) {
  World world;
  std::vector<std::string> trace;
  Task<int> t = ChainOfImmediates(&trace);
  trace.push_back("caller");
  EXPECT_EQ(trace, (std::vector<std::string>{"outer begins", "outer ends", "caller"}));
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.Get(), 3);
}

Task<void> Fails() {
  co_await Delay(0);
  throw std::runtime_error("boom");
}
Task<std::string> CatchesChild() {
  try {
    co_await Fails();
  } catch (const std::exception& e) {
    co_return std::string("caught ") + e.what();
  }
  co_return "not caught";
}

TEST(TaskTest, FailureReachesTheAwaiter) {
  World world;
  log::LogCapture cap;
  Task<std::string> t = CatchesChild();
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.Get(), "caught boom");
  // Awaiting counts as observing the failure, so nothing is logged.
  EXPECT_TRUE(cap.errors.empty());
}

Task<void> FailsLater(int ms) {
  co_await Delay(ms);
  throw std::runtime_error("late failure");
}

TEST(TaskTest, UnobservedFailureIsLoggedWhenItHappens) {
  World world;
  log::LogCapture cap;
  { (void)FailsLater(10); }  // dropped while pending: runs on detached
  EXPECT_TRUE(cap.errors.empty());
  // 16 ms passes the 10 ms delay, so the detached task throws in this step with no owner to tell.
  world.Step(0.016);
  ASSERT_EQ(cap.errors.size(), 1u);
  EXPECT_NE(cap.errors[0].find("late failure"), std::string::npos);
  EXPECT_EQ(world.scheduler().detached_count(), 0u);
}

TEST(TaskTest, DroppedFinishedFailureIsLogged) {
  World world;
  log::LogCapture cap;
  { (void)FailsLater(0); }
  // The throw happened inside the call, so dropping the finished task is enough to log it; no Step
  // runs.
  ASSERT_EQ(cap.errors.size(), 1u);
}

Task<void> WaitsMs(int ms, double* doneAt) {
  co_await Delay(ms);
  *doneAt = World::Current()->clock().realTime;
}

TEST(TaskTest, DelaysCountRealTimeUnderSlowMotion) {
  World world;
  world.clock().timeScale = 0.05f;
  double doneAt = -1;
  Task<void> t = WaitsMs(500, &doneAt);
  int frames = 0;
  // The cap prevents a hang but leaves room for the wrong answer: on game time the wait would need
  // 600 frames.
  while (!t.done() && frames < 1000) {
    world.Step(1.0 / 60);
    ++frames;
  }
  EXPECT_EQ(frames, 30);  // 500 ms of real time, not 10 s
  EXPECT_NEAR(doneAt, 0.5, 1e-9);
}

TEST(TaskTest, SecondsToMsRoundsHalfwayToEvenAndSaturatesBeyondAnInt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Ties go to the even millisecond: 2.5 ms gives 2, while 1.5 gives 2 and 3.5 gives 4.
  struct Case {
    float seconds;
    int ms;
  } cases[] = {{0.5f, 500}, {0.0025f, 2}, {0.0035f, 4}, {0.2f, 200}, {0.0f, 0}, {1.0005f, 1000}, {0.0015f, 2},
               {-1.0f, -1000},
               {2147483.0f, 2147483008},  // the float nearest 2147483000: still fits
               {2147483.648f, kMax},      // 2^31 ms
               {1e7f, kMax}, {3.4e38f, kMax}, {kInf, kMax}, {-1e7f, kMin}, {-3.4e38f, kMin}, {-kInf, kMin}};
  for (const Case& c : cases) EXPECT_EQ(SecondsToMs(c.seconds), c.ms) << c.seconds;
}

TEST(TaskTest, SecondsToMsOfNaNIsAMistake) {
  volatile float nan = std::numeric_limits<float>::quiet_NaN();  // not folded at compile time
  // In debug builds the call must die with a message containing NaN; with NDEBUG the statement
  // just runs and must return 0.
  EXPECT_DEBUG_DEATH(EXPECT_EQ(SecondsToMs(nan), 0), "NaN");
}

TEST(TaskTest, DelaysBeyondAnIntAreAsGoodAsNever) {
  struct Case {
    float seconds;
    bool doneAfterFiveSeconds;
  } cases[] = {{2.0f, true}, {-1.0f, true}, {2147483.648f, false}, {1e7f, false}, {3.4e38f, false}};
  for (const Case& c : cases) {
    World world;
    double doneAt = -1;
    Task<void> t = WaitsMs(SecondsToMs(c.seconds), &doneAt);
    // 300 frames of 1/60 s make the five seconds; a delay saturated to the largest int lasts over
    // 24 days.
    for (int frame = 0; frame < 300; ++frame) world.Step(1.0 / 60);
    EXPECT_EQ(t.done(), c.doneAfterFiveSeconds) << c.seconds << " s";
  }
}

Task<void> Frames(int n, int* count) {
  for (int i = 0; i < n; ++i) {
    co_await NextFrame();
    ++*count;
  }
}

TEST(TaskTest, NextFrameResumesOncePerFrame) {
  World world;
  int count = 0;
  Task<void> t = Frames(3, &count);
  EXPECT_EQ(count, 0);
  world.Step(0.016);
  EXPECT_EQ(count, 1);
  world.Step(0.016);
  world.Step(0.016);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(t.done());
}

Task<void> Inner(bool* innerDestroyed) {
  struct Flag {
    bool* f;
    // Runs when the coroutine frame is destroyed, even if the body never gets past its delay.
    ~Flag() { *f = true; }
  };
  Flag flag{innerDestroyed};
  co_await Delay(1000);
}
Task<void> Outer(bool* innerDestroyed, bool* reachedEnd) {
  co_await Inner(innerDestroyed);
  *reachedEnd = true;
}

TEST(TaskTest, CancellingAnOwnedTaskFreesTheWholeChainAndItsWait) {
  World world;
  bool innerDestroyed = false, reachedEnd = false;
  Task<void> t = Outer(&innerDestroyed, &reachedEnd);
  // Only Inner parks a wait; Outer is suspended on Inner and adds none.
  EXPECT_EQ(world.scheduler().pending(), 1u);
  t.Cancel();
  EXPECT_TRUE(innerDestroyed);
  EXPECT_EQ(world.scheduler().pending(), 0u);
  for (int i = 0; i < 100; ++i) world.Step(0.05);
  EXPECT_FALSE(reachedEnd);
}

TEST(TaskTest, WorldShutdownFreesDetachedTasks) {
  // Declared outside the World's scope because the flag's destructor writes here while the World
  // is shutting down.
  bool innerDestroyed = false, reachedEnd = false;
  {
    World world;
    (void)Outer(&innerDestroyed, &reachedEnd);
    EXPECT_EQ(world.scheduler().detached_count(), 1u);
  }
  EXPECT_TRUE(innerDestroyed);
  EXPECT_FALSE(reachedEnd);
}

}  // namespace
}  // namespace rd

/*
 * Checks that routines and delayed calls belong to a behaviour: they follow game time and end when
 * it is switched off or destroyed. Tests start a coroutine or a named call, drive it with
 * world.Step and read counters raised on the behaviour. running_routines() and the scheduler's
 * pending() must then be zero where checked after a stop, so neither the routine nor a parked wait
 * is left behind. The trickiest case is a routine that stops itself while its own frame is
 * executing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/describe.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/tasks/waits.h"

namespace rd {
namespace {

class Ticker : public Behaviour {
 public:
  int ticks = 0;
  int invoked = 0;
  template <class F>
  static void Describe(F& f) {
    f.Field("ticks", &Ticker::ticks);
    f.Op("Bump", &Ticker::Bump);
  }
  void Bump() { ++invoked; }
  void StartTicking() { StartRoutine(Tick(this)); }

 private:
  static Task<void> Tick(Ticker* self) {
    for (;;) {
      // Raised before the wait, so ticks reads one more than the number of waits that have ended.
      ++self->ticks;
      co_await WaitSeconds(0.1f);
    }
  }
};

TEST(RoutineTest, RoutinesUseGameTimeAndStopOnDeactivation) {
  TypeRegistry::Global().Register<Ticker>("Ticker");
  World world;
  world.clock().timeScale = 0.5f;
  auto* o = world.CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  t->StartTicking();
  EXPECT_EQ(t->ticks, 1);  // eager: the first step runs inside the call
  // Each step is 0.025 s of game time, so a 0.1 s wait takes four steps. Twenty steps end five
  // waits, giving 1 + 5 = 6 ticks, and the last step is slack too short for another.
  for (int i = 0; i < 21; ++i) world.Step(0.05);  // 1.05 s real = 0.525 s game
  EXPECT_EQ(t->ticks, 6);
  o->SetActive(false);
  EXPECT_EQ(t->running_routines(), 0u);
  EXPECT_EQ(world.scheduler().pending(), 0u);
  // Switching back on must not revive the old routine: these 20 steps would otherwise add about
  // five ticks.
  o->SetActive(true);
  for (int i = 0; i < 20; ++i) world.Step(0.05);
  EXPECT_EQ(t->ticks, 6);
}

TEST(RoutineTest, DestroyStopsRoutinesAndDelayedCalls) {
  TypeRegistry::Global().Register<Ticker>("Ticker");
  World world;
  auto* o = world.CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  t->StartTicking();
  t->InvokeLater("Bump", 0.3f);
  world.Destroy(o);
  // One short step, well under the 0.1 s wait and the 0.3 s call, so neither can have left the
  // scheduler by simply falling due.
  world.Step(0.016);
  EXPECT_EQ(world.scheduler().pending(), 0u);
}

TEST(RoutineTest, InvokeLaterCallsTheOperationByNameAfterGameTime) {
  TypeRegistry::Global().Register<Ticker>("Ticker");
  World world;
  auto* t = world.CreateObject("o")->AddComponent<Ticker>();
  t->InvokeLater("Bump", 0.25f);
  world.Step(0.2);
  EXPECT_EQ(t->invoked, 0);
  world.Step(0.1);
  EXPECT_EQ(t->invoked, 1);
}

// A routine that switches its own behaviour off from inside, directly or from a helper it
// awaits. Its frame must stay intact until it next suspends, and then never run again.
class Blinker : public Behaviour {
 public:
  std::function<void(Blinker&)> stop;
  bool viaHelper = false;
  int ticks = 0;
  int afterStop = 0;
  int framesFreedAtStop = -1;
  // Static, so a frame can be counted without reaching the behaviour; it is shared by all cases
  // and must be zeroed before each run.
  static inline int framesFreed = 0;

  void Begin() { StartRoutine(Blink(this)); }

 private:
  // Counts the frames of this routine (and of its helper) that have been freed.
  struct FrameProbe {
    std::string padding = std::string(64, 'x');  // heap memory for the sanitizer to watch
    ~FrameProbe() { ++framesFreed; }
  };
  static Task<void> StopFromHelper(Blinker* self) {
    FrameProbe probe;
    self->stop(*self);
    // Taken before the next suspension, so it shows whether stopping already freed this running
    // frame or the caller awaiting it.
    self->framesFreedAtStop = framesFreed;
    co_await WaitSeconds(0.1f);
    ++self->afterStop;
  }
  static Task<void> Blink(Blinker* self) {
    FrameProbe probe;
    for (;;) {
      co_await WaitSeconds(0.1f);
      ++self->ticks;
      if (self->viaHelper) {
        co_await StopFromHelper(self);
      } else {
        self->stop(*self);
        self->framesFreedAtStop = framesFreed;
      }
      // Reads the frame's heap string after the stop: 64 / 64 adds 1 if the frame is still intact.
      self->afterStop += static_cast<int>(probe.padding.size() / 64);
    }
  }
};

struct SelfStop {
  const char* name;
  std::function<void(Blinker&)> stop;
};

class RoutineStoppingItself : public ::testing::TestWithParam<std::tuple<SelfStop, bool>> {};

TEST_P(RoutineStoppingItself, RunsOnToItsNextWaitAndIsFreedThere) {
  const auto& [how, viaHelper] = GetParam();
  World world;
  auto* b = world.CreateObject("trap")->AddComponent<Blinker>();
  b->stop = how.stop;
  b->viaHelper = viaHelper;
  Blinker::framesFreed = 0;
  b->Begin();
  // Half a second covers several 0.1 s waits, so a routine that wrongly resumed would push ticks
  // past 1.
  for (int i = 0; i < 10; ++i) world.Step(0.05);
  EXPECT_EQ(b->ticks, 1);
  EXPECT_EQ(b->framesFreedAtStop, 0) << "no frame is freed while it is running";
  // Without the helper the routine goes on to its next wait; the helper's caller never
  // resumes, as the helper suspends first.
  EXPECT_EQ(b->afterStop, viaHelper ? 0 : 1);
  EXPECT_EQ(Blinker::framesFreed, viaHelper ? 2 : 1);
  EXPECT_EQ(b->running_routines(), 0u);
  EXPECT_EQ(world.scheduler().pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, RoutineStoppingItself,
    ::testing::Combine(::testing::Values(SelfStop{"ObjectDeactivated", [](Blinker& b) { b.object().SetActive(false); }},
                                         SelfStop{"BehaviourDisabled", [](Blinker& b) { b.set_enabled(false); }},
                                         SelfStop{"AllRoutinesStopped", [](Blinker& b) { b.StopAllRoutines(); }}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "FromHelper" : "");
    });

TEST(RoutineTest, ARoutineStartedOnAnInactiveBehaviourNeverResumes) {
  TypeRegistry::Global().Register<Ticker>("Ticker");
  const std::function<void(Ticker&)> switchOff[] = {
      [](Ticker& t) { t.object().SetActive(false); },
      [](Ticker& t) { t.set_enabled(false); },
  };
  for (const auto& off : switchOff) {
    World world;
    log::LogCapture capture;
    auto* t = world.CreateObject("o")->AddComponent<Ticker>();
    off(*t);
    // Tick(this) is evaluated before StartRoutine receives the task, so the first tick has
    // happened by the time the routine is refused.
    t->StartTicking();
    EXPECT_TRUE(capture.ErrorContains("StartRoutine: o is not active"));
    EXPECT_EQ(t->ticks, 1) << "the call itself runs up to the first wait";
    for (int i = 0; i < 10; ++i) world.Step(0.05);
    EXPECT_EQ(t->ticks, 1);
    EXPECT_EQ(t->running_routines(), 0u);
    EXPECT_EQ(world.scheduler().pending(), 0u);
  }
}

}  // namespace
}  // namespace rd

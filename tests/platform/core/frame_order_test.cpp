// The order of one frame, phase by phase, as every component relies on it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/tasks/waits.h"
#include "platform/tween/tween_system.h"

namespace rd {
namespace {

// The moments and hooks reach the running case's vector through this pointer. Trace follows it
// unchecked, so it has to be set before the world exists and stay set until the world is gone.
std::vector<std::string>* g_trace = nullptr;
void Trace(const char* s) { g_trace->push_back(s); }

struct Recorder : Behaviour {
  void OnFirstFrame() override { Trace("first"); }
  void OnPhysicsStep() override { Trace("physics"); }
  void OnFrame() override { Trace("frame"); }
  void OnLateFrame() override { Trace("late"); }
};

// Waits before it records, so starting the routine adds nothing to the trace. The loop has no end:
// the routine is still suspended when the scope closes.
Task<void> EveryFrame() {
  for (;;) {
    co_await NextFrame();
    Trace("continuation");
  }
}

TEST(FrameOrderTest, TwoFramesRunEveryPhaseInOrder) {
  std::vector<std::string> trace;
  g_trace = &trace;
  {
    World world;
    // Tweens first: their passes are hooks of their phases, ahead of the ones added below.
    TweenSystem& tweens = Tweens(world);
    // Both tweens last 1 s while the test advances 0.04 + 0.02 = 0.06 s, so neither finishes
    // before the last step.
    float a = 0, b = 0;
    tweens.To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 100).OnUpdate([] { Trace("frame tween"); });
    tweens.To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 100)
        .SetUpdate(UpdateOn::Physics)
        .OnUpdate([] { Trace("physics tween"); });
    const struct {
      Phase phase;
      const char* name;
    } hooks[] = {{Phase::PhysicsStepBegin, "step begin"}, {Phase::PhysicsSimulate, "simulate"},
                 {Phase::PhysicsCallbacks, "contacts"},   {Phase::Input, "input"},
                 {Phase::FrameTweens, "tweens"},          {Phase::AfterUpdate, "after update"},
                 {Phase::Render, "render"},               {Phase::EndOfFrame, "end of frame"}};
    for (const auto& h : hooks) world.AddHook(h.phase, [name = h.name] { Trace(name); });
    world.CreateObject("o")->AddComponent<Recorder>();
    // Held in a local, which is destroyed before the world declared above it.
    Task<void> routine = EveryFrame();

    world.Step(0.04);  // two physics steps of 0.02 s
    trace.push_back("|");
    world.Step(0.02);  // one
  }
  g_trace = nullptr;
  const std::vector<std::string> step = {"physics", "physics tween", "step begin", "simulate", "contacts"};
  // One pass of the phases that follow the physics steps, however many of those fell due.
  const std::vector<std::string> rest = {"input",  "frame",        "continuation", "frame tween", "tweens",
                                         "late",   "after update", "render",       "end of frame"};
  std::vector<std::string> expected = {"first"};
  // The 0.04 s call yields two full physics blocks and then a single rest block, so what is bound
  // to physics runs twice in it.
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), step.begin(), step.end());
  expected.insert(expected.end(), rest.begin(), rest.end());
  expected.push_back("|");
  expected.insert(expected.end(), step.begin(), step.end());
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(trace, expected);
}

}  // namespace
}  // namespace rd

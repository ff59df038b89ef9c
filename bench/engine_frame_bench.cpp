// Frame overhead of the engine itself: 1,000 objects with per-frame callbacks, and heap
// allocations per steady-state frame at the malloc level (goal: 0; `--check` counts them).

#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include "bench/malloc_counter.h"
#include "platform/core/world.h"
#include "platform/tasks/waits.h"

namespace {

using rd::bench::Allocations;

// Overrides three callbacks so that a step pays for dispatching each kind; the bodies stay tiny to
// keep the engine's own cost dominant.
class Spinner : public rd::Behaviour {
 public:
  // Scaled by the frame step: at 1/60 s the angle is 1.5 per call.
  void OnFrame() override { transform().RotateLocal(rd::kUp, 90.0f * world().clock().frameStep); }
  void OnLateFrame() override { ++late; }
  void OnPhysicsStep() override { ++steps; }
  int late = 0, steps = 0;
};

class Waiter : public rd::Behaviour {
 public:
  void OnFirstFrame() override { StartRoutine(Loop()); }
  rd::Task<void> Loop() {
    // Never returns, so one coroutine is created at the start and then only suspended and resumed.
    for (;;) co_await rd::NextFrame();
  }
};

void Populate(rd::World& w, int count) {
  for (int i = 0; i < count; ++i) {
    auto* o = w.CreateObject("spinner");
    o->AddComponent<Spinner>();
    // Indices 0, 10, 20 and so on: 100 waiters for a count of 1000.
    if (i % 10 == 0) o->AddComponent<Waiter>();
  }
}

void BM_FrameWith1000Behaviours(benchmark::State& state) {
  rd::World w;
  Populate(w, 1000);
  // Warm-up: first-frame callbacks and routine starts happen here, outside the timed loop.
  for (int i = 0; i < 10; ++i) w.Step(1.0 / 60);
  for (auto _ : state) w.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000Behaviours);

// Returns the total, not an average, so a single allocation in the 100 frames fails the check.
long AllocationsIn100Frames() {
  rd::World w;
  Populate(w, 1000);
  for (int i = 0; i < 10; ++i) w.Step(1.0 / 60);
  const long before = Allocations();
  for (int i = 0; i < 100; ++i) w.Step(1.0 / 60);
  return Allocations() - before;
}

void BM_AllocationsPerSteadyFrame(benchmark::State& state) {
  rd::World w;
  Populate(w, 1000);
  for (int i = 0; i < 10; ++i) w.Step(1.0 / 60);
  // Read after the warm-up, so setup allocations are not counted.
  long before = Allocations();
  long frames = 0;
  for (auto _ : state) {
    w.Step(1.0 / 60);
    ++frames;
  }
  // Floating-point division keeps rare allocations visible: 1 in 10,000 frames gives 0.0001, which
  // still raises the error below.
  double perFrame = static_cast<double>(Allocations() - before) / static_cast<double>(frames);
  state.counters["allocs_per_frame"] = perFrame;
  if (perFrame > 0) state.SkipWithError("steady-state frames allocate");
}
BENCHMARK(BM_AllocationsPerSteadyFrame);

}  // namespace

int main(int argc, char** argv) {
  return rd::bench::BenchMain(argc, argv, {{"1000 behaviours, 100 frames", AllocationsIn100Frames}});
}

// Frame overhead of the engine itself: 1,000 objects with per-frame callbacks, and heap
// allocations per steady-state frame (goal: 0).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/world.h"
#include "platform/tasks/waits.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Spinner : public rd::Behaviour {
 public:
  void OnFrame() override { transform().RotateLocal(rd::kUp, 90.0f * world().clock().frameStep); }
  void OnLateFrame() override { ++late; }
  void OnPhysicsStep() override { ++steps; }
  int late = 0, steps = 0;
};

class Waiter : public rd::Behaviour {
 public:
  void OnFirstFrame() override { StartRoutine(Loop()); }
  rd::Task<void> Loop() {
    for (;;) co_await rd::NextFrame();
  }
};

void Populate(rd::World& w, int count) {
  for (int i = 0; i < count; ++i) {
    auto* o = w.CreateObject("spinner");
    o->AddComponent<Spinner>();
    if (i % 10 == 0) o->AddComponent<Waiter>();
  }
}

void BM_FrameWith1000Behaviours(benchmark::State& state) {
  rd::World w;
  Populate(w, 1000);
  for (int i = 0; i < 10; ++i) w.Step(1.0 / 60);
  for (auto _ : state) w.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000Behaviours);

void BM_AllocationsPerSteadyFrame(benchmark::State& state) {
  rd::World w;
  Populate(w, 1000);
  for (int i = 0; i < 10; ++i) w.Step(1.0 / 60);
  long before = g_allocations.load();
  long frames = 0;
  for (auto _ : state) {
    w.Step(1.0 / 60);
    ++frames;
  }
  double perFrame = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
  state.counters["allocs_per_frame"] = perFrame;
  if (perFrame > 0) state.SkipWithError("steady-state frames allocate");
}
BENCHMARK(BM_AllocationsPerSteadyFrame);

}  // namespace

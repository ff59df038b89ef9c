// Cost of the tween system: 1,000 running tweens a frame (transform moves, spins, value
// tweens; and patrol-like sequences on the physics step), and heap allocations per
// steady-state frame (goal: 0).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tween/tween_system.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Out of line, so g++ does not inline malloc and free into callers and then mistake the pair
// for a mismatched new and free.
[[gnu::noinline]] void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kFrame = 1.0 / 60;

// Endless frame tweens of four kinds, a quarter each.
void PopulateFrameTweens(rd::World& w, int count, std::vector<float>& values) {
  rd::TweenSystem& ts = rd::Tweens(w);
  values.assign(static_cast<size_t>(count), 0.0f);
  for (int i = 0; i < count; ++i) {
    rd::Transform& t = w.CreateObject("tweened")->transform();
    float* v = &values[static_cast<size_t>(i)];
    switch (i % 4) {
      case 0:
        ts.Move(t, rd::Vec3(3, 0, 1), 2.0f + 0.01f * i).SetLoops(-1).SetEase(rd::Ease::InOutSine);
        break;
      case 1: ts.RotateBy(t, rd::Vec3(0, 360, 0), 4).SetLoops(-1).SetEase(rd::Ease::Linear); break;
      case 2: ts.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.5f).SetLoops(-1); break;
      case 3: ts.Scale(t, rd::Vec3(2), 3).SetLoops(-1).SetEase(rd::Ease::OutElastic).SetUnscaled(); break;
    }
  }
}

// Walk, stand and turn, back and forth, on the physics step: four tweens per sequence.
void PopulatePatrols(rd::World& w, int sequences) {
  rd::TweenSystem& ts = rd::Tweens(w);
  for (int i = 0; i < sequences; ++i) {
    rd::Transform& t = w.CreateObject("patrol")->transform();
    rd::Vec3 home(static_cast<float>(i), 0, 0), far(static_cast<float>(i), 0, 4);
    t.SetLocalPosition(home);
    rd::Sequence s = ts.NewSequence().SetLoops(-1).SetUpdate(rd::UpdateOn::Physics);
    s.Append(ts.Move(t, far, 4).SetEase(rd::Ease::Linear));
    s.Append(ts.LookAt(t, home, 1).SetDelay(1).SetEase(rd::Ease::Linear));
    s.Append(ts.Move(t, home, 4).SetEase(rd::Ease::Linear));
    s.Append(ts.LookAt(t, far, 1).SetDelay(1).SetEase(rd::Ease::Linear));
  }
}

void Warm(rd::World& w) {
  for (int i = 0; i < 30; ++i) w.Step(kFrame);
}

void BM_FrameWith1000Tweens(benchmark::State& state) {
  rd::World w;
  std::vector<float> values;
  PopulateFrameTweens(w, 1000, values);
  Warm(w);
  for (auto _ : state) w.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000Tweens);

void BM_FrameWith250PatrolSequences(benchmark::State& state) {
  rd::World w;
  PopulatePatrols(w, 250);
  Warm(w);
  for (auto _ : state) w.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith250PatrolSequences);

void BM_AllocationsPerSteadyFrame(benchmark::State& state) {
  rd::World w;
  std::vector<float> values;
  PopulateFrameTweens(w, 1000, values);
  PopulatePatrols(w, 250);
  Warm(w);
  long before = g_allocations.load();
  long frames = 0;
  for (auto _ : state) {
    w.Step(kFrame);
    ++frames;
  }
  double perFrame = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
  state.counters["allocs_per_frame"] = perFrame;
  if (perFrame > 0) state.SkipWithError("steady-state frames allocate");
}
BENCHMARK(BM_AllocationsPerSteadyFrame);

// Short tweens made and finished every frame: what creation costs once the pool is warm.
void BM_CreateAndFinish100TweensAFrame(benchmark::State& state) {
  rd::World w;
  rd::TweenSystem& ts = rd::Tweens(w);
  std::vector<rd::Transform*> targets;
  for (int i = 0; i < 100; ++i) targets.push_back(&w.CreateObject("target")->transform());
  auto frame = [&] {
    for (rd::Transform* t : targets) ts.Move(*t, rd::Vec3(1, 0, 0), 0.01f);
    w.Step(kFrame);
  };
  for (int i = 0; i < 10; ++i) frame();
  long before = g_allocations.load();
  long frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs_per_tween"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames * 100);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CreateAndFinish100TweensAFrame);

}  // namespace

// The physics floor: what Bullet alone costs for the game's stress scene (raw_stress.h),
// with nothing of ours around it. The engine's stress benchmark compares against it.

#include <benchmark/benchmark.h>

#include "bench/raw_stress.h"

namespace {

using rd::bench::kFans;
using rd::bench::kRaysPerFan;
using rd::bench::kStep;
using Scene = rd::bench::RawStress;

// One step with every rig kinematic and animated (the alive case).
void BM_StepKinematic(benchmark::State& state) {
  Scene scene(false);
  float t = 0;
  for (auto _ : state) {
    scene.Animate(t += kStep);
    scene.Step();
  }
}
BENCHMARK(BM_StepKinematic)->Unit(benchmark::kMicrosecond);

// One step with every rig a limp ragdoll kept awake (the worst case).
void BM_StepDynamic(benchmark::State& state) {
  Scene scene(true);
  for (int i = 0; i < 50; ++i) scene.Step();  // let them land first
  for (auto _ : state) scene.Step();
}
BENCHMARK(BM_StepDynamic)->Unit(benchmark::kMicrosecond);

// The ten vision fans: 910 nearest-hit rays.
void BM_RayFans(benchmark::State& state) {
  Scene scene(false);
  scene.Step();
  float yaw = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.CastFans(yaw));
    yaw += 0.01f;
  }
  state.counters["rays"] = benchmark::Counter(kFans * kRaysPerFan, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RayFans)->Unit(benchmark::kMicrosecond);

// A busy alive frame: one animated step and the fans.
void BM_FrameFloor(benchmark::State& state) {
  Scene scene(false);
  float t = 0;
  for (auto _ : state) {
    scene.Animate(t += kStep);
    scene.Step();
    benchmark::DoNotOptimize(scene.CastFans(t));
  }
}
BENCHMARK(BM_FrameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

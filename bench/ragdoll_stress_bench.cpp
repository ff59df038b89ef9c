// The engine's speed targets, measured on the stress scene built from the engine's own
// components beside the same bodies and rays in raw Bullet (raw_stress.h), interleaved in
// one run so both see the same machine. Prints one table, each row against its target:
//
//   unload + load of the stress level           ms, and how unloading grows with puppets
//   a physics step, engine / raw Bullet          alive (kinematic, animated) puppets
//   910 ray casts, engine / raw rayTest
//   the busy frame / the raw floor               step + rays + engine work / step + rays
//   allocations per steady frame                 malloc level, alive and dead puppets
//
// `--check` runs only the allocation counts (CI).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_main.h"
#include "bench/engine_stress.h"
#include "bench/malloc_counter.h"
#include "bench/raw_stress.h"
#include "platform/physics/detail/impl.h"

namespace rd::bench {
namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double MicrosPer(int n, F&& f) {
  const auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / n;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Engine and raw timed in alternating rounds; the medians of both and of their ratio.
struct Pair {
  double engine, raw, ratio;
};
template <class E, class R>
Pair Interleaved(int rounds, int n, E&& engine, R&& raw) {
  std::vector<double> e, r, q;
  for (int i = 0; i < rounds; ++i) {
    e.push_back(MicrosPer(n, engine));
    r.push_back(MicrosPer(n, raw));
    q.push_back(e.back() / r.back());
  }
  return {Median(e), Median(r), Median(q)};
}

struct Level {
  World world;
  EngineStress stress;
  explicit Level(int rigs = kRigs, bool fans = true) : stress(BuildEngineStress(world, rigs, kStaticBoxes, fans)) {
    for (int i = 0; i < 10; ++i) world.Step(kStep);
  }
  void Kill() {
    for (HumanoidRig& r : stress.rigs) r.puppet->Kill();
  }
};

// Unloading the level (its destruction at the end of the frame) and building it again up
// to its first step, in milliseconds.
struct Reload {
  double unload, load;
};
Reload TimeReload(int rigs) {
  World world;
  std::vector<double> un, ld;
  EngineStress s = BuildEngineStress(world, rigs, kStaticBoxes, false);
  world.Step(kStep);
  for (int i = 0; i < 34; ++i) {
    auto t0 = Clock::now();
    world.UnloadScene(s.scene);
    world.Step(kStep);
    auto t1 = Clock::now();
    s = BuildEngineStress(world, rigs, kStaticBoxes, false);
    world.Step(kStep);
    auto t2 = Clock::now();
    if (i < 4) continue;  // the first rounds grow the allocator's and Bullet's pools
    un.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    ld.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  return {Median(un), Median(ld)};
}

long AllocationsPerFrames(bool dead) {
  Level level;
  if (dead) level.Kill();
  // The dead land and fall asleep (until then Bullet moves their proxies between its
  // broadphase trees, one node allocation each time).
  for (int i = 0; i < (dead ? 1000 : 100); ++i) level.world.Step(kStep);
  const long before = Allocations();
  for (int i = 0; i < 100; ++i) level.world.Step(kStep);
  return Allocations() - before;
}

void Row(const char* what, double value, const char* unit, const char* target, bool met) {
  std::printf("| %-46s | %9.3f %-3s | %-10s | %-4s |\n", what, value, unit, target, met ? "met" : "MISS");
}

void BM_StressTable(benchmark::State& state) {
  for (auto _ : state) {
    std::printf("\n| what | now | target | |\n|---|---|---|---|\n");
    const Reload r30 = TimeReload(kRigs);
    Row("unload + load of the stress level", r30.unload + r30.load, "ms", "<= 4 ms", r30.unload + r30.load <= 4);
    Row("  of which unload", r30.unload, "ms", "", true);
    Row("  of which load (built in code, first step)", r30.load, "ms", "", true);
    // Linear: each puppet added costs the same to unload, whatever the count; the square
    // of the puppets would make the late puppets cost about five times the early ones.
    double unload[4];
    const int counts[4] = {10, 30, 60, 120};
    for (int i = 0; i < 4; ++i) {
      unload[i] = TimeReload(counts[i]).unload;
      char what[64];
      std::snprintf(what, sizeof what, "  unload with %d puppets", counts[i]);
      Row(what, unload[i], "ms", "", true);
    }
    const double early = (unload[1] - unload[0]) / 20, late = (unload[3] - unload[2]) / 60;
    Row("  cost per puppet, 60..120 / 10..30", late / early, "x", "~1 linear", late / early < 1.5);
    Level alive(kRigs, false);
    RawStress rawAlive(false);
    float t = 0, tr = 0;
    const Pair step = Interleaved(
        9, 200, [&] { alive.world.Step(kStep); },
        [&] {
          rawAlive.Animate(tr += kStep);
          rawAlive.Step();
        });
    Row("a frame of one physics step, alive, engine / raw", step.ratio, "x", "<= 1.15", step.ratio <= 1.15);
    std::printf("|   (engine %.1f us, raw %.1f us) | | | |\n", step.engine, step.raw);

    // The physics step alone: the pelvises swayed by hand as the behaviours would, then the
    // engine's simulation and callback delivery, without the rest of the frame.
    auto& impl = alive.world.Service<PhysicsWorld>().impl();
    std::vector<Vec3> rest;
    for (const HumanoidRig& rig : alive.stress.rigs) rest.push_back(rig.part(HumanoidRig::Pelvis)->GetComponent<Sway>()->rest);
    float ts = 0;
    const Pair physicsOnly = Interleaved(
        9, 200,
        [&] {
          ts += kStep;
          for (size_t r = 0; r < alive.stress.rigs.size(); ++r) {
            Transform& pelvis = alive.stress.rigs[r].part(HumanoidRig::Pelvis)->transform();
            pelvis.SetLocalPosition(rest[r] + Vec3(0.05f * std::sin(ts * 3 + static_cast<float>(r)), 0, 0));
          }
          impl.Simulate(kStep);
          impl.Deliver();
        },
        [&] {
          rawAlive.Animate(tr += kStep);
          rawAlive.Step();
        });
    Row("the physics step alone, alive, engine / raw", physicsOnly.ratio, "x", "<= 1.15", physicsOnly.ratio <= 1.15);
    std::printf("|   (engine %.1f us, raw %.1f us) | | | |\n", physicsOnly.engine, physicsOnly.raw);

    PhysicsWorld& physics = alive.world.Service<PhysicsWorld>();
    int sink = 0;
    const Pair rays = Interleaved(
        9, 20, [&] { sink += CastEngineFans(physics, t += 0.01f); }, [&] { sink += rawAlive.CastFans(t); });
    Row("910 ray casts, engine / raw rayTest", rays.ratio, "x", "<= 0.4", rays.ratio <= 0.4);
    std::printf("|   (engine %.1f us, raw %.1f us) | | | |\n", rays.engine, rays.raw);

    Level busy(kRigs, true);
    const Pair frame = Interleaved(
        9, 20, [&] { busy.world.Step(kStep); },
        [&] {
          rawAlive.Animate(tr += kStep);
          rawAlive.Step();
          sink += rawAlive.CastFans(tr);
        });
    Row("busy frame / raw floor (step + rays)", frame.ratio, "x", "<= 0.5", frame.ratio <= 0.5);
    std::printf("|   (engine %.1f us, raw %.1f us) | | | |\n", frame.engine, frame.raw);

    Level dead(kRigs, false);
    dead.Kill();
    for (int i = 0; i < 50; ++i) dead.world.Step(kStep);
    RawStress rawDead(true);
    for (int i = 0; i < 50; ++i) rawDead.Step();
    const Pair limp = Interleaved(
        9, 100, [&] { dead.world.Step(kStep); }, [&] { rawDead.Step(); });
    Row("physics step, dead puppets landing, engine / raw", limp.ratio, "x", "(see note)", true);
    std::printf("|   (engine %.1f us, raw kept awake %.1f us) | | | |\n", limp.engine, limp.raw);

    const long aliveAllocs = AllocationsPerFrames(false), deadAllocs = AllocationsPerFrames(true);
    Row("malloc-level allocations per frame, alive", aliveAllocs / 100.0, "", "0", aliveAllocs == 0);
    Row("malloc-level allocations per frame, dead", deadAllocs / 100.0, "", "0", deadAllocs == 0);
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_StressTable)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same pieces on their own, for profiles.
void BM_EngineStepAlive(benchmark::State& state) {
  Level level(kRigs, false);
  for (auto _ : state) level.world.Step(kStep);
  auto& impl = level.world.Service<PhysicsWorld>().impl();
  RawStress raw(false);
  raw.Step();
  state.counters["pairs"] = impl.dynamics.getPairCache()->getNumOverlappingPairs();
  state.counters["manifolds"] = impl.dispatcher.getNumManifolds();
  state.counters["raw_pairs"] = raw.pairs();
  state.counters["raw_manifolds"] = raw.manifolds();
}
BENCHMARK(BM_EngineStepAlive)->Unit(benchmark::kMicrosecond);

void BM_EngineRayFans(benchmark::State& state) {
  Level level(kRigs, false);
  PhysicsWorld& physics = level.world.Service<PhysicsWorld>();
  float yaw = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CastEngineFans(physics, yaw += 0.01f));
}
BENCHMARK(BM_EngineRayFans)->Unit(benchmark::kMicrosecond);

void BM_EngineBusyFrame(benchmark::State& state) {
  Level level(kRigs, true);
  for (auto _ : state) level.world.Step(kStep);
}
BENCHMARK(BM_EngineBusyFrame)->Unit(benchmark::kMicrosecond);

// Unloading and loading again; with `timeLoad` off only the unloading is timed, to see how it
// grows with puppets.
void Reload(benchmark::State& state, bool timeLoad) {
  const int rigs = static_cast<int>(state.range(0));
  World world;
  EngineStress s = BuildEngineStress(world, rigs, kStaticBoxes, false);
  world.Step(kStep);
  for (auto _ : state) {
    world.UnloadScene(s.scene);
    world.Step(kStep);
    if (!timeLoad) state.PauseTiming();
    s = BuildEngineStress(world, rigs, kStaticBoxes, false);
    world.Step(kStep);
    if (!timeLoad) state.ResumeTiming();
  }
}
void BM_EngineReload(benchmark::State& state) { Reload(state, true); }
void BM_EngineUnloadOnly(benchmark::State& state) { Reload(state, false); }
BENCHMARK(BM_EngineReload)->ArgName("puppets")->Arg(kRigs)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineUnloadOnly)->ArgName("puppets")->Arg(kRigs)->Arg(120)->Arg(480)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rd::bench

int main(int argc, char** argv) {
  return rd::bench::BenchMain(argc, argv,
                              {{"stress level, alive puppets, 100 frames", [] { return rd::bench::AllocationsPerFrames(false); }},
                               {"stress level, dead puppets, 100 frames", [] { return rd::bench::AllocationsPerFrames(true); }}});
}

// The game's frame: the playable main scene with its first level from the real content, and
// a busy level built in code (engine_stress.h: 500 static boxes, 30 listened-to puppets, ten
// fans of 91 rays each frame) run with every game type registered. Compare with the engine's
// own frame (engine_frame) and the physics floor (physics_floor, ragdoll_stress).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/types.h"
#include "bench/bench_main.h"
#include "bench/engine_stress.h"
#include "bench/malloc_counter.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

namespace {

void BM_MainSceneWithFirstLevel(benchmark::State& state) {
  rd::app::RegisterAllTypes();
  const auto data = std::filesystem::temp_directory_path() / "ragdash_bench_data";
  std::filesystem::create_directories(data);
  std::filesystem::remove(data / "save_data.json");
  rd::World world;
  auto& paths = world.Service<rd::AppPaths>();
  paths.contentFolder = RAGDASH_CONTENT_DIR;
  paths.dataFolder = data.string();
  world.Service<rd::SceneManager>().StartWith(0);
  for (int i = 0; i < 30; ++i) world.Step(1.0 / 60);  // the level loads and Prepare starts
  if (world.Service<rd::SceneManager>().sceneCount() < 2) state.SkipWithError("the first level did not load");
  for (auto _ : state) world.Step(1.0 / 60);
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_MainSceneWithFirstLevel);

// The busy level, alive, or with every puppet killed and left to settle.
struct BusyLevel {
  rd::World world;
  rd::bench::EngineStress s;
  explicit BusyLevel(bool dead) {
    rd::app::RegisterAllTypes();
    s = rd::bench::BuildEngineStress(world);
    if (dead)
      for (rd::HumanoidRig& r : s.rigs) r.puppet->Kill();
    // The dead land and fall asleep (at most a minute): until then Bullet moves their
    // proxies between its broadphase trees as they stop and start, a node allocation each.
    for (int i = 0; i < 60 || (dead && !AllAsleep() && i < 3600); ++i) world.Step(1.0 / 60);
  }
  bool AllAsleep() const {
    for (const rd::HumanoidRig& r : s.rigs)
      for (rd::Rigidbody* b : r.bodies)
        if (!b->IsSleeping()) return false;
    return true;
  }
};

void BM_BusyLevel(benchmark::State& state) {
  BusyLevel level(state.range(0) != 0);
  for (auto _ : state) level.world.Step(1.0 / 60);
  int sleeping = 0;
  for (const rd::HumanoidRig& r : level.s.rigs)
    for (rd::Rigidbody* b : r.bodies) sleeping += b->IsSleeping();
  state.counters["sleeping"] = sleeping;
}
BENCHMARK(BM_BusyLevel)->ArgName("dead")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

long BusyAllocations(bool dead) {
  BusyLevel level(dead);
  const long before = rd::bench::Allocations();
  for (int i = 0; i < 100; ++i) level.world.Step(1.0 / 60);
  return rd::bench::Allocations() - before;
}

}  // namespace

int main(int argc, char** argv) {
  return rd::bench::BenchMain(argc, argv,
                              {{"busy level, alive puppets, 100 frames", [] { return BusyAllocations(false); }},
                               {"busy level, dead puppets, 100 frames", [] { return BusyAllocations(true); }}});
}

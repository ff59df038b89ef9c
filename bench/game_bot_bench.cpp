// The headless bot over the shipped levels, from a fresh data folder to its last win: game
// seconds played per wall second ("sim_per_wall"). One thread; pin it to one core
// (taskset -c N) to compare runs. "physics_share" is the part of the wall time spent in the
// physics simulation (body and shape rebuilds, Bullet's step), "sim_per_wall_rest" what the
// rate would be if that took no time: the game's, the bot's and the loads' own cost.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/bot.h"
#include "app/types.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/random/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/tween/tween_system.h"

namespace {

void BM_BotOverShippedLevels(benchmark::State& state) {
  rd::app::RegisterAllTypes();
  const auto data = std::filesystem::temp_directory_path() / "ragdash_bench_bot";
  std::FILE* out = std::fopen("/dev/null", "w");
  double simulated = 0, wall = 0, physics = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    rd::Random::Shared().Seed(1);
    // The game's console lines are recorded instead of printed, so the report stays readable.
    rd::log::LogCapture quiet;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    {
      rd::World world;
      auto& paths = world.Service<rd::AppPaths>();
      paths.contentFolder = RAGDASH_CONTENT_DIR;
      paths.dataFolder = data.string();
      // After the physics-step tweens, and after the simulation: their hooks come first.
      rd::Tweens(world);
      world.Service<rd::PhysicsWorld>();
      std::chrono::steady_clock::time_point stepStart;
      world.AddHook(rd::Phase::PhysicsStepBegin, [&] { stepStart = std::chrono::steady_clock::now(); });
      world.AddHook(rd::Phase::PhysicsSimulate, [&] {
        physics += std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
      });
      world.Service<rd::SceneManager>().StartWith(0);
      if (rd::app::RunBot(world, rd::app::BotOptions{}, out) != 0) state.SkipWithError("the bot did not win every level");
      simulated += world.clock().realTime;
      world.Quit();
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::fclose(out);
  std::filesystem::remove_all(data);
  state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["sim_per_wall"] = wall > 0 ? simulated / wall : 0;
  state.counters["physics_share"] = wall > 0 ? physics / wall : 0;
  state.counters["sim_per_wall_rest"] = wall > physics ? simulated / (wall - physics) : 0;
}
BENCHMARK(BM_BotOverShippedLevels)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

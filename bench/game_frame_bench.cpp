// The playable game's frame, from the real content: the main scene with its first level
// loaded and the Prepare state running, stepped headless. Compare with the engine's own
// frame (engine_frame) and the physics floor (physics_floor).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/types.h"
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

}  // namespace

// The draw step of the busiest content scene (the most mesh renderers, lines and particle
// effects once loaded), drawn offscreen through the window front end (SDL_VIDEODRIVER is
// set to offscreen unless the caller chose a driver). Reported per frame: draw calls, GL
// objects and heap allocations made by a steady frame's draw (both 0), the draw time
// (CPU side plus glFinish: with Mesa's llvmpipe that is the whole rasterisation) beside the
// simulation time of the same frames.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/front_end.h"
#include "app/types.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/render/gl/renderer.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"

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

namespace fs = std::filesystem;

size_t Drawables(rd::World& world) {
  std::vector<rd::MeshRenderer*> meshes;
  std::vector<rd::LineRenderer*> lines;
  std::vector<rd::ParticleEffect*> effects;
  world.FindObjectsOfType(meshes);
  world.FindObjectsOfType(lines);
  world.FindObjectsOfType(effects);
  return meshes.size() + lines.size() + effects.size();
}

// Starts `index` in `world` and lets it settle (a main scene loads its level).
void Start(rd::World& world, const fs::path& data, int index) {
  auto& paths = world.Service<rd::AppPaths>();
  paths.contentFolder = RAGDASH_CONTENT_DIR;
  paths.dataFolder = data.string();
  world.Service<rd::SceneManager>().StartWith(index);
  for (int i = 0; i < 60; ++i) world.Step(1.0 / 60);
}

int BusiestScene(const fs::path& data) {
  int best = 0;
  size_t most = 0;
  rd::World probe;
  probe.Service<rd::AppPaths>().contentFolder = RAGDASH_CONTENT_DIR;
  const int count = probe.Service<rd::Content>().sceneCount();
  for (int i = 0; i < count; ++i) {
    rd::World world;
    try {
      Start(world, data, i);
    } catch (const std::exception&) {
      continue;
    }
    size_t n = Drawables(world);
    if (n > most) {
      most = n;
      best = i;
    }
  }
  return best;
}

void BM_DrawBusiestScene(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  rd::app::RegisterAllTypes();
  const fs::path data = fs::temp_directory_path() / "ragdash_render_bench";
  fs::create_directories(data);
  const int index = BusiestScene(data);
  fs::remove(data / "save_data.json");
  rd::World world;
  std::string why;
  auto front = rd::app::FrontEnd::Open(world, rd::WindowOptions{}, &why);
  if (!front) {
    state.SkipWithError(("no offscreen GL: " + why).c_str());
    return;
  }
  Start(world, data, index);
  for (int i = 0; i < 30; ++i) {
    world.Step(1.0 / 60);
    front->DrawOnly();  // every list and buffer reaches its size
  }
  using Clock = std::chrono::steady_clock;
  double drawSeconds = 0, simSeconds = 0;
  long allocations = 0;
  uint64_t objects = 0, drawCalls = 0, frames = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    world.Step(1.0 / 60);
    auto t1 = Clock::now();
    long before = g_allocations.load();
    front->DrawOnly();
    allocations += g_allocations.load() - before;
    auto t2 = Clock::now();
    simSeconds += std::chrono::duration<double>(t1 - t0).count();
    drawSeconds += std::chrono::duration<double>(t2 - t1).count();
    objects += front->lastFrame().objectsCreated;
    drawCalls += front->lastFrame().drawCalls;
    ++frames;
  }
  const double n = static_cast<double>(frames ? frames : 1);
  state.counters["scene"] = index;
  state.counters["drawables"] = static_cast<double>(Drawables(world));
  state.counters["draw_calls"] = static_cast<double>(drawCalls) / n;
  state.counters["gl_objects_per_frame"] = static_cast<double>(objects) / n;
  state.counters["allocs_per_draw"] = static_cast<double>(allocations) / n;
  state.counters["draw_ms"] = drawSeconds * 1000 / n;
  state.counters["sim_ms"] = simSeconds * 1000 / n;
  front.reset();
  fs::remove_all(data);
}
BENCHMARK(BM_DrawBusiestScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

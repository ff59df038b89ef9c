// The draw step of the heaviest shipped level (build index 3, the most enemies), drawn
// offscreen through the window front end (SDL_VIDEODRIVER is set to offscreen unless the
// caller chose a driver), set beside the least a GL driver can do for the same scene: one
// instanced draw of a unit box per mesh renderer, at the renderer's transform, with a flat
// colour and no shadow, into the same framebuffer of the same context. Both are timed in
// the same frames (CPU side plus glFinish: with Mesa's llvmpipe that is the whole
// rasterisation; run with LP_NUM_THREADS=1 for one thread) and reported as a ratio, beside
// the draw calls, GL objects and heap allocations of a steady frame's draw (all but the
// first should be 0) and the simulation time of the same frames.
//
// `--check` (run by make test) counts instead the allocations of the level with sweeping
// vision cones (build index 8): each cone's own work per frame (its search and its fan) and
// the draw of its frames, both 0 once the fans have reached their largest size.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "app/front_end.h"
#include "bench/bench_main.h"
#include "enemies/field_of_view.h"
#include "app/types.h"
#include "platform/camera/camera.h"
#include "platform/core/paths.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/gl/renderer.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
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

constexpr int kHeaviestLevel = 3;
constexpr int kConeLevel = 8;

size_t Drawables(rd::World& world) {
  std::vector<rd::MeshRenderer*> meshes;
  std::vector<rd::LineRenderer*> lines;
  std::vector<rd::ParticleEffect*> effects;
  world.FindObjectsOfType(meshes);
  world.FindObjectsOfType(lines);
  world.FindObjectsOfType(effects);
  return meshes.size() + lines.size() + effects.size();
}

// Starts `index` in `world` and lets it settle.
void Start(rd::World& world, const fs::path& data, int index) {
  auto& paths = world.Service<rd::AppPaths>();
  paths.contentFolder = RAGDASH_CONTENT_DIR;
  paths.dataFolder = data.string();
  world.Service<rd::SceneManager>().StartWith(index);
  for (int i = 0; i < 60; ++i) world.Step(1.0 / 60);
}

// The yardstick: every mesh renderer as a unit box in one instanced draw call.
class OneInstancedDraw {
 public:
  bool Init() {
    const char* vs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 i_m0;
layout(location = 2) in vec4 i_m1;
layout(location = 3) in vec4 i_m2;
layout(location = 4) in vec4 i_m3;
layout(location = 5) in vec4 i_color;
uniform mat4 u_viewProj;
out vec4 v_color;
void main() {
  v_color = i_color;
  gl_Position = u_viewProj * mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0);
}
)";
    const char* fs = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";
    rd::gl::Counters counters;
    std::string error;
    program_ = rd::gl::NewProgram(counters, vs, fs, &error);
    if (!program_) return false;
    const rd::Mesh& box = rd::Primitive(rd::MeshKind::Box);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glGenBuffers(1, &instances_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(box.vertices.size() * sizeof(rd::Vec3)), box.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(rd::Vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(box.triangles.size() * sizeof(uint32_t)), box.triangles.data(),
                 GL_STATIC_DRAW);
    indexCount_ = static_cast<GLsizei>(box.triangles.size());
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (GLuint i = 0; i < 5; ++i) {
      glEnableVertexAttribArray(1 + i);
      glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float), reinterpret_cast<const void*>(i * 4 * sizeof(float)));
      glVertexAttribDivisor(1 + i, 1);
    }
    glBindVertexArray(0);
    data_.reserve(512 * 20);
    return true;
  }
  void Release() {
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
  }
  void Draw(rd::World& world, int width, int height) {
    renderers_.clear();
    world.FindObjectsOfType(renderers_);
    data_.clear();
    for (rd::MeshRenderer* r : renderers_) {
      rd::Color c = r->drawnColor();
      if (!r->isActiveAndEnabled() || c.a <= 0) continue;
      glm::mat4 m = r->transform().localToWorld();
      const float* p = glm::value_ptr(m);
      data_.insert(data_.end(), p, p + 16);
      data_.insert(data_.end(), {c.r, c.g, c.b, c.a});
    }
    rd::Camera* cam = rd::Camera::Main(world);
    glm::mat4 viewProj = cam ? cam->ProjectionMatrix() * cam->ViewMatrix() : glm::mat4(1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClearColor(0.86f, 0.92f, 0.97f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    const size_t bytes = data_.size() * sizeof(float);
    if (bytes > capacity_) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes * 2), nullptr, GL_DYNAMIC_DRAW);
      capacity_ = bytes * 2;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data_.data());
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(data_.size() / 20));
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glFinish();
  }

 private:
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, instances_ = 0;
  GLsizei indexCount_ = 0;
  size_t capacity_ = 0;
  std::vector<rd::MeshRenderer*> renderers_;
  std::vector<float> data_;
};

void BM_DrawHeaviestLevel(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  rd::app::RegisterAllTypes();
  const fs::path data = fs::temp_directory_path() / "ragdash_render_bench";
  fs::create_directories(data);
  fs::remove(data / "save_data.json");
  rd::World world;
  // The front end finds its sound clips in the content folder it is opened with.
  world.Service<rd::AppPaths>().contentFolder = RAGDASH_CONTENT_DIR;
  std::string why;
  auto front = rd::app::FrontEnd::Open(world, rd::WindowOptions{}, &why);
  if (!front) {
    state.SkipWithError(("no offscreen GL: " + why).c_str());
    return;
  }
  OneInstancedDraw yardstick;
  if (!yardstick.Init()) {
    state.SkipWithError("the yardstick's shader does not build");
    return;
  }
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &width, &height);
  Start(world, data, kHeaviestLevel);
  for (int i = 0; i < 30; ++i) {
    world.Step(1.0 / 60);
    front->DrawOnly();  // every list and buffer reaches its size
    yardstick.Draw(world, width, height);
  }
  using Clock = std::chrono::steady_clock;
  double drawSeconds = 0, yardstickSeconds = 0, simSeconds = 0;
  long allocations = 0;
  uint64_t objects = 0, drawCalls = 0, casters = 0, frames = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    world.Step(1.0 / 60);
    auto t1 = Clock::now();
    long before = g_allocations.load();
    front->DrawOnly();
    allocations += g_allocations.load() - before;
    auto t2 = Clock::now();
    yardstick.Draw(world, width, height);
    auto t3 = Clock::now();
    simSeconds += std::chrono::duration<double>(t1 - t0).count();
    drawSeconds += std::chrono::duration<double>(t2 - t1).count();
    yardstickSeconds += std::chrono::duration<double>(t3 - t2).count();
    objects += front->lastFrame().objectsCreated;
    drawCalls += front->lastFrame().drawCalls;
    casters += front->lastFrame().shadowCasters;
    ++frames;
  }
  const double n = static_cast<double>(frames ? frames : 1);
  state.counters["scene"] = kHeaviestLevel;
  state.counters["drawables"] = static_cast<double>(Drawables(world));
  state.counters["draw_calls"] = static_cast<double>(drawCalls) / n;
  state.counters["shadow_casters"] = static_cast<double>(casters) / n;
  state.counters["gl_objects_per_frame"] = static_cast<double>(objects) / n;
  state.counters["allocs_per_draw"] = static_cast<double>(allocations) / n;
  state.counters["draw_ms"] = drawSeconds * 1000 / n;
  state.counters["one_instanced_ms"] = yardstickSeconds * 1000 / n;
  state.counters["draw_per_one_instanced"] = yardstickSeconds > 0 ? drawSeconds / yardstickSeconds : 0;
  state.counters["sim_ms"] = simSeconds * 1000 / n;
  yardstick.Release();
  front.reset();
  fs::remove_all(data);
}
BENCHMARK(BM_DrawHeaviestLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cone level played for one sweep (a watcher turns one way and back in 4.8 s), then
// counted over one more: what the cones' own per-frame work allocates, and what the draw does.
struct ConeLevelCounts {
  long cones = -1, draw = -1;
};

const ConeLevelCounts& ConeLevel() {
  static ConeLevelCounts counts = [] {
    ConeLevelCounts n;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    rd::app::RegisterAllTypes();
    const fs::path data = fs::temp_directory_path() / "ragdash_render_check";
    fs::create_directories(data);
    fs::remove(data / "save_data.json");
    {
      rd::World world;
      world.Service<rd::AppPaths>().contentFolder = RAGDASH_CONTENT_DIR;
      std::string why;
      auto front = rd::app::FrontEnd::Open(world, rd::WindowOptions{}, &why);
      if (!front) {
        std::printf("no offscreen GL (%s): the cone level's checks do not run\n", why.c_str());
        n.cones = n.draw = 0;
        return n;
      }
      Start(world, data, kConeLevel);
      std::vector<rd::FieldOfView*> cones;
      world.FindObjectsOfType(cones);
      if (cones.empty()) std::printf("FAIL the cone level has no cone\n");
      const int sweep = 288;  // one turn there and back, 4.8 s at 60 frames a second
      for (int i = 0; i < sweep; ++i) {
        world.Step(1.0 / 60);
        front->DrawOnly();
      }
      n.cones = n.draw = 0;
      for (int i = 0; i < sweep; ++i) {
        world.Step(1.0 / 60);
        long before = g_allocations.load();
        for (rd::FieldOfView* c : cones) {
          c->FindVisibleTargets();
          c->DrawFieldOfView();
        }
        n.cones += g_allocations.load() - before;
        before = g_allocations.load();
        front->DrawOnly();
        n.draw += g_allocations.load() - before;
      }
      if (cones.empty()) n.cones = -1;
    }
    fs::remove_all(data);
    return n;
  }();
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  return rd::bench::BenchMain(argc, argv,
                              {{"cone level, the cones' own work over a sweep", [] { return ConeLevel().cones; }},
                               {"cone level, the draw over a sweep", [] { return ConeLevel().draw; }}});
}

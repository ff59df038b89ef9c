// The game's frame: the playable main scene with its first level from the real content, and
// a busy level built in code (engine_stress.h: 500 static boxes, 30 listened-to puppets, ten
// fans of 91 rays each frame) run with every game type registered. Compare with the engine's
// own frame (engine_frame) and the physics floor (physics_floor, ragdoll_stress).
//
// The checks: every shipped level in play, with the main scene, allocates nothing in its
// steady frames: enemies standing, patrolling or chasing, cones sweeping, traps moving; the
// first kill's ragdoll falling with its money flying and the HUD counting; the ragdoll at rest.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/bot_sling.h"
#include "app/script_target.h"
#include "app/types.h"
#include "bench/bench_main.h"
#include "bench/engine_stress.h"
#include "bench/malloc_counter.h"
#include "flow/game.h"
#include "flow/game_behaviour.h"
#include "flow/prepare.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/random/random.h"
#include "platform/scene/scene_manager.h"
#include "player/dash_player_provider.h"
#include "player/player_kills_recorder.h"
#include "player/player_provider.h"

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

// The main scene with one shipped level, driven as a player would: start pressed, then a tap
// (or a sling launch) at the nearest enemy.
class ShippedLevel {
 public:
  static constexpr double kDt = 1.0 / 60;

  explicit ShippedLevel(int buildIndex) : ui_(world_) {
    rd::app::RegisterAllTypes();
    rd::Random::Shared().Seed(1);
    data_ = std::filesystem::temp_directory_path() / ("ragdash_bench_level_" + std::to_string(buildIndex));
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    auto& paths = world_.Service<rd::AppPaths>();
    paths.contentFolder = RAGDASH_CONTENT_DIR;
    paths.dataFolder = data_.string();
    // A level scene started alone becomes the saved level and brings the main scene.
    world_.Service<rd::SceneManager>().StartWith(buildIndex);
  }
  ~ShippedLevel() { std::filesystem::remove_all(data_); }

  // Steps until `done` holds (false after `seconds`).
  bool Until(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += kDt) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void Frames(double seconds) {
    for (double t = 0; t < seconds; t += kDt) Frame();
  }

  // Play has begun: the start panel's button pressed and the switch to Game done.
  bool Play() {
    if (!Until([&] { return Is<rd::Prepare>(); }, 20)) return false;
    ui_.Press("StartGame");
    return Until([&] { return Is<rd::Game>(); }, 5);
  }

  // Aims at the nearest live enemy until the kill count rises.
  bool KillOne() {
    const int before = Kills();
    sling_.Find(world_);
    return Until(
        [&] {
          if (Kills() > before) return true;
          rd::DashBehaviour* dash = Dash();
          if (dash && !sling_.Drive(world_, dash, world_.clock().realTime) && world_.clock().realTime - tapped_ > 0.2) {
            tapped_ = world_.clock().realTime;
            ui_.Tap(0.5f, 0.5f);
          }
          return false;
        },
        20);
  }

  rd::World& world() { return world_; }

  // Presses the sling's joystick and drags it at the nearest enemy, and keeps holding.
  bool HoldSling() {
    sling_.Find(world_);
    rd::DashBehaviour* dash = Dash();
    return dash && sling_.Drive(world_, dash, world_.clock().realTime);
  }

  int Kills() {
    rd::GameBehaviour* game = Controller();
    return game && game->_playerKills ? game->_playerKills->Kills() : 0;
  }

 private:
  void Frame() { world_.Step(kDt); }
  rd::GameBehaviour* Controller() {
    if (!controller_) controller_ = world_.FindObjectOfType<rd::GameBehaviour>();
    return controller_.get();
  }
  template <class S>
  bool Is() {
    rd::GameBehaviour* game = Controller();
    return game && !game->switchUnderWay() && dynamic_cast<S*>(game->currentState());
  }
  rd::DashBehaviour* Dash() {
    rd::GameBehaviour* game = Controller();
    rd::PlayerProvider* provider = game ? game->_playerProvider.get() : nullptr;
    rd::DashPlayerProvider* player = provider ? provider->Player() : nullptr;
    return player ? player->dashBehaviour() : nullptr;
  }

  rd::World world_;
  rd::app::WorldScriptTarget ui_;
  rd::app::SlingAim sling_;
  rd::Ref<rd::GameBehaviour> controller_;
  std::filesystem::path data_;
  double tapped_ = -1;
};

constexpr int kShippedLevels = 9;  // build indices 1..9

// The steady moments of one level.
enum class Moment { Standing, Falling, AtRest, Aiming };

// Of what a check counts, the share of the physics simulation (shape and body rebuilds):
// reported apart, so that the game's own allocations stand out.
struct PhysicsShare {
  long allocations = 0;
  long mark = 0;
  explicit PhysicsShare(rd::World& world) {
    // After the physics-step tweens, and after the simulation (its hook came first).
    world.AddHook(rd::Phase::PhysicsStepBegin, [this] { mark = rd::bench::Allocations(); });
    world.AddHook(rd::Phase::PhysicsSimulate, [this] { allocations += rd::bench::Allocations() - mark; });
  }
};

long ShippedAllocations(int buildIndex, Moment moment) {
  ShippedLevel level(buildIndex);
  PhysicsShare physics(level.world());
  if (!level.Play()) {
    std::fprintf(stderr, "level %d: play did not start\n", buildIndex);
    return -1;
  }
  level.Frames(1.5);  // the play panel and the HUD have come in
  if (moment == Moment::Aiming) {
    if (!level.HoldSling()) {
      std::fprintf(stderr, "level %d: no sling to hold\n", buildIndex);
      return -1;
    }
    // The aim reaches the enemy and the dash line comes up for the first time (made then);
    // from then on, a log line each frame (kept on stdout: a capture would allocate).
    level.Frames(0.5);
  } else if (moment != Moment::Standing) {
    if (!level.KillOne()) {
      std::fprintf(stderr, "level %d: no kill\n", buildIndex);
      return -1;
    }
    // The hit itself (loot made, slow motion, counters bumped) is an event, not a steady frame.
    level.Frames(moment == Moment::Falling ? 0.2 : 5);
  }
  // The fall takes in the loot's flights to the player, which start at random moments.
  physics.allocations = 0;
  const double seconds = moment == Moment::Falling ? 3 : moment == Moment::Aiming ? 0.5 : 1;
  const long all = rd::bench::CountAllocations([&] { level.Frames(seconds); });
  if (all > 0) std::printf("     (%ld in the physics simulation, %ld elsewhere)\n", physics.allocations, all - physics.allocations);
  return all;
}

// The heaviest shipped level in play, its frames split into the physics (from the physics-step
// hooks to the end of trigger and contact delivery) and everything else: animation, transforms,
// cameras and billboards, the game's components. The second is what the raw-Bullet comparison of
// bench_physics_level counts against the engine beyond its physics.
void BM_ShippedLevelOutsidePhysics(benchmark::State& state) {
  ShippedLevel level(static_cast<int>(state.range(0)));
  using Clock = std::chrono::steady_clock;
  Clock::time_point began;
  double physics = 0;
  level.world().AddHook(rd::Phase::PhysicsStepBegin, [&] { began = Clock::now(); });
  level.world().AddHook(rd::Phase::PhysicsCallbacks, [&] {
    physics += std::chrono::duration<double, std::micro>(Clock::now() - began).count();
  });
  if (!level.Play()) {
    state.SkipWithError("play did not start");
    return;
  }
  level.Frames(2);
  physics = 0;
  const auto t0 = Clock::now();
  for (auto _ : state) level.world().Step(ShippedLevel::kDt);
  const double all = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  const double frames = static_cast<double>(state.iterations());
  state.counters["physics_us"] = physics / frames;
  state.counters["outside_us"] = (all - physics) / frames;
}
BENCHMARK(BM_ShippedLevelOutsidePhysics)->ArgName("level")->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<rd::bench::AllocationCheck> checks = {
      {"busy level, alive puppets, 100 frames", [] { return BusyAllocations(false); }},
      {"busy level, dead puppets, 100 frames", [] { return BusyAllocations(true); }}};
  static const char* const kMoments[] = {"standing, 1 s", "first kill falling, 3 s", "first kill at rest, 1 s"};
  static std::vector<std::string> names;
  names.reserve(kShippedLevels * 3 + 1);
  for (int level = 1; level <= kShippedLevels; ++level)
    for (int m = 0; m < 3; ++m) {
      names.push_back("level " + std::to_string(level) + " in play, " + kMoments[m] + " of frames");
      checks.push_back({names.back().c_str(), [level, m] { return ShippedAllocations(level, static_cast<Moment>(m)); }});
    }
  names.push_back("level 9 in play, the sling held at an enemy, 0.5 s of frames");
  checks.push_back({names.back().c_str(), [] { return ShippedAllocations(9, Moment::Aiming); }});
  return rd::bench::BenchMain(argc, argv, checks);
}

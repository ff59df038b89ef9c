#include "app/launcher.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/front_end.h"
#include "app/bot.h"
#include "app/check_content.h"
#include "app/script.h"
#include "app/script_target.h"
#include "app/tools/replay.h"
#include "app/types.h"
#include "flow/frame_rate_settings.h"
#include "platform/core/float_text.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/storage.h"
#include "platform/window/host.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;

bool ParseDouble(const std::string& s, double& out) {
  auto r = rd::text::FromChars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The content folder of a development checkout: content/build.json beside or above the
// working directory or the executable.
std::string FindContentFolder(const char* argv0) {
  if (const char* env = std::getenv("RAGDASH_CONTENT")) return env;
  std::vector<fs::path> starts{fs::current_path()};
  std::error_code ec;
  if (argv0) {
    fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
    if (!ec) starts.push_back(exe.parent_path());
  }
  for (fs::path p : starts) {
    for (int up = 0; up < 6 && !p.empty(); ++up, p = p.parent_path()) {
      if (fs::exists(p / "content" / "build.json", ec)) return (p / "content").string();
      if (p == p.parent_path()) break;
    }
  }
  return "content";
}

std::string g_argv0;

// A scene loaded later (a level, from inside a task) may fail where nobody catches it; the
// run then ends without its quit moments, so nothing more is saved.
bool ContentFailed(World& world) {
  const auto& error = world.Service<SceneManager>().firstContentError();
  if (!error) return false;
  std::fprintf(stderr, "ragdash: %s\n", error->c_str());
  return true;
}

// In a window the error stays on screen until the player quits (Escape, closing the window)
// or the run's --max-seconds are up; the game is not stepped again, so nothing more is saved.
// --screenshot then shows the error screen.
// One frame of that screen; false once it should close, after its last screenshot.
bool ContentErrorFrame(FrontEnd& front, const Options& o, double& realTime, bool wallClock) {
  if (!front.PollContentErrorEvents() && !(o.maxSeconds && realTime + 1e-9 >= *o.maxSeconds)) {
    // A still screen: a few frames a second are enough on the wall clock.
    const double step = front.NextStep(wallClock ? 10 : -1, 1);
    realTime += wallClock ? step : o.dt;
    front.DrawAndPresent();
    return true;
  }
  if (!o.screenshot.empty()) {
    std::string why;
    if (!front.Screenshot(o.screenshot, &why)) std::fprintf(stderr, "ragdash: screenshot %s: %s\n", o.screenshot.c_str(), why.c_str());
  }
  return false;
}

// What a run is made of. The frame loop owns it: in a browser the loop goes on after Run
// has returned.
struct RunState {
  World world;
  std::unique_ptr<FrontEnd> front;
  std::unique_ptr<ScriptRunner> runner;
  std::unique_ptr<WorldScriptTarget> target;
  int code = kOk;
  bool showsError = false;  // the content error screen has taken over the frames
  double realTime = 0;      // of the error screen
};

int ShowContentError(std::shared_ptr<RunState> run, const std::string& message, const Options& o, double realTime, bool wallClock) {
  run->front->ShowContentError(message);
  run->realTime = realTime;
  run->code = kContent;
  host::RunFrames([run, o, wallClock] { return ContentErrorFrame(*run->front, o, run->realTime, wallClock); });
  return run->code;
}

}  // namespace

namespace {

// Every flag of the executable, declared once: parsing, --help and its defaults all come
// from here. A new flag is one line in this function and one field in Options.
void DeclareOptions(CLI::App& app, Options& o) {
  app.option_defaults()->always_capture_default();
  app.add_flag("--headless", o.headless, "Run without window or GPU, one --dt step a frame, as fast as the machine allows (default: off)");
  app.add_flag("--window", o.window, "Open a window or fail (exit 1) instead of falling back to headless (default: off)");
  app.add_option("--width", o.width, "Window width in points")->check(CLI::Range(100, 8192));
  app.add_option("--height", o.height, "Window height in points")->check(CLI::Range(100, 8192));
  app.add_option("--content", o.content, "Content folder (default: the content/ folder found beside the executable or the working folder)");
  app.add_option("--data-dir", o.dataDir, "Private data folder of save_data.json and analytics.jsonl (default: the per-user folder)");
  app.add_option("--scene", o.scene, "Start this scene alone, by build index or name (default: the main scene, 0)");
  // Read by hand: CLI11 would wrap "-1" round to a huge seed.
  app.add_option_function<std::string>(
         "--seed",
         [&o](const std::string& v) {
           uint64_t seed = 0;
           auto r = std::from_chars(v.data(), v.data() + v.size(), seed);
           if (r.ec != std::errc() || r.ptr != v.data() + v.size())
             throw CLI::ValidationError("--seed", "takes a whole number >= 0, got \"" + v + "\"");
           o.seed = seed;
         },
         "Seed of the shared random generator, for repeatable runs (default: from entropy)")
      ->type_name("N");
  app.add_option("--dt", o.dt, "Real seconds per frame of a headless run; given with a window, fixed steps instead of the wall clock")
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            double d = 0;
            return ParseDouble(v, d) && d > 0 && d <= 1 ? "" : "--dt takes seconds in (0, 1]";
          },
          "SECONDS in (0, 1]"));
  app.add_option("--script", o.script, "Input script, one command a line (see README); the run quits after its last line (default: none)");
  app.add_option_function<double>(
         "--max-seconds", [&o](const double& v) { o.maxSeconds = v; }, "End the run after this much real (simulated) time (default: no limit)")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--check-content", o.checkContent, "Load every scene of the build list as the game would, print its object and component counts, run nothing; exit 2 on the first content error (default: off)");
  app.add_flag("--json", o.json, "With --check-content: print one JSON object on standard output (default: off)");
  app.add_flag("--bot", o.bot, "Play with the bot: start, tap at live targets, next on a win, continue or retry on a loss; one line per attempt; exit 5 when an attempt is stuck for 120 s (default: off)");
  app.add_option("--levels", o.botLevels, "With --bot: end after this many levels won (default: every level scene once)")->check(CLI::PositiveNumber);
  app.add_option("--record", o.record, "Record the seed, the content's fingerprint and every frame's length and input into FILE, to replay the run (default: none)");
  app.add_option("--replay", o.replay, "With --headless: play a recording back frame for frame; refused for other content (default: none)");
  app.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame when the run ends; needs a window (SDL_VIDEODRIVER=offscreen works without a display) (default: none)");
  app.footer(
      "Without --headless the game opens a window when a display and OpenGL 3.3 can be had, else it says why and runs headless.\n"
      "A headless run with neither --script nor --max-seconds never ends (and prints only the game's log).\n"
      "Exit codes: 0 normal quit, 1 bad arguments, 2 bad content, 3 bad script, 4 no data folder, 5 the bot got stuck.");
}

}  // namespace

std::string DefaultContentFolder(const char* argv0) { return FindContentFolder(argv0); }

std::string Usage() {
  Options o;
  CLI::App app{"ragdash: a 3D action game for phones, on the desktop or headless", "ragdash"};
  DeclareOptions(app, o);
  return app.help();
}

std::optional<std::string> ParseArgs(int argc, const char* const* argv, Options& out) {
  if (argc > 0) g_argv0 = argv[0];
  Options o;
  CLI::App app{"ragdash", "ragdash"};
  DeclareOptions(app, o);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out = Options{};
    out.help = true;
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    return std::string(e.what());
  }
  o.dtGiven = app.count("--dt") > 0;
  if (o.headless && o.window) return std::string("--headless and --window exclude each other");
  out = o;
  return std::nullopt;
}

int Run(const Options& o) {
  if (o.checkContent)
    return CheckContent(o.content.empty() ? FindContentFolder(g_argv0.c_str()) : o.content, o.json, stdout, stderr);
  RegisterAllTypes();
  Script script;
  if (!o.script.empty()) {
    std::error_code ec;
    if (fs::is_directory(o.script, ec)) {
      std::fprintf(stderr, "ragdash: %s: is a folder, not a script\n", o.script.c_str());
      return kScript;
    }
    std::ifstream in(o.script, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "ragdash: %s: cannot read the script\n", o.script.c_str());
      return kScript;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (auto e = ParseScript(o.script, ss.str(), script)) {
      std::fprintf(stderr, "ragdash: %s\n", e->c_str());
      return kScript;
    }
  }

  auto run = std::make_shared<RunState>();
  World& world = run->world;
  AppPaths& paths = world.Service<AppPaths>();
  paths.contentFolder = o.content.empty() ? FindContentFolder(g_argv0.c_str()) : o.content;
  storage::Result folderError;
  auto folder = o.dataDir.empty() ? storage::DataFolder::ForUser("ragdash", "ragdash", &folderError)
                                  : storage::DataFolder::Open(o.dataDir, &folderError);
  if (!folder) {
    std::fprintf(stderr, "ragdash: no private data folder: %s\n", folderError.message.c_str());
    return kData;
  }
  paths.dataFolder = folder->path();
  if (o.seed)
    Random::Shared().Seed(*o.seed);
  else
    Random::Shared().SeedFromEntropy();

  std::unique_ptr<FrontEnd>& front = run->front;
  if (!o.headless) {
    std::string why;
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    front = FrontEnd::Open(world, wo, &why);
    if (!front && o.window) {
      std::fprintf(stderr, "ragdash: no window: %s\n", why.c_str());
      return kUsage;
    }
    if (!front) std::fprintf(stderr, "ragdash: no window, running headless: %s\n", why.c_str());
  }
  if (!front && !o.screenshot.empty()) std::fprintf(stderr, "ragdash: --screenshot needs a window; none will be written\n");

  int start = 0;
  try {
    if (!o.scene.empty()) {
      int index = -1;
      auto r = std::from_chars(o.scene.data(), o.scene.data() + o.scene.size(), index);
      if (r.ec != std::errc() || r.ptr != o.scene.data() + o.scene.size()) {
        index = world.Service<SceneManager>().BuildIndexOf(o.scene);
        if (index < 0) throw ContentError("no scene named \"" + o.scene + "\" in the build list");
      }
      start = index;
    }
    world.Service<SceneManager>().StartWith(start);
  } catch (const ContentError& e) {
    std::fprintf(stderr, "ragdash: %s\n", e.what());
    return front ? ShowContentError(run, e.what(), o, 0, !o.dtGiven) : kContent;
  }
  // The first scene's objects may have found a fault of the content while it was placed.
  if (ContentFailed(world))
    return front ? ShowContentError(run, *world.Service<SceneManager>().firstContentError(), o, 0, !o.dtGiven)
                 : kContent;
  tools::Recorder recorder(world, o);
  if (!o.replay.empty()) return tools::RunReplay(world, o);

  if (o.bot) {
    BotOptions bot;
    bot.levels = o.botLevels;
    bot.dt = o.dt;
    host::RunFrames([run, once = StartBot(world, bot, stdout)] {
      // A slice of a displayed frame, so a page stays responsive; a desktop loop calls again.
      const auto start = std::chrono::steady_clock::now();
      do {
        if (std::optional<int> done = once()) {
          run->code = *done;
          run->world.Quit();
          return false;
        }
      } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(12));
      return true;
    });
    return run->code;
  }

  run->runner = std::make_unique<ScriptRunner>(std::move(script));
  run->target = std::make_unique<WorldScriptTarget>(world);
  run->target->SetScreenshot([run = run.get()](const std::string& file) {
    if (run->front)
      run->front->RequestScreenshot(file);
    else
      std::fprintf(stderr, "ragdash: screenshot %s: no window in a headless run\n", file.c_str());
  });
  // A window's steps come from the wall clock (read only by the front end), unless --dt
  // asks for fixed steps; a headless run always steps by --dt.
  const bool wallClock = front && !o.dtGiven;
  // The run's end: what it owes after its last step.
  auto finish = [](RunState& r, const Options& o) {
    // A script that asks for a screenshot on its last line (or just before quit) still gets it.
    if (r.front && r.front->screenshotPending()) r.front->DrawAndPresent();
    if (r.front && !o.screenshot.empty()) {
      std::string why;
      if (!r.front->Screenshot(o.screenshot, &why)) std::fprintf(stderr, "ragdash: screenshot %s: %s\n", o.screenshot.c_str(), why.c_str());
    }
    r.world.Quit();
    return false;
  };
  host::RunFrames([run, o, wallClock, finish]() -> bool {
    World& world = run->world;
    FrontEnd* front = run->front.get();
    if (run->showsError) return ContentErrorFrame(*front, o, run->realTime, wallClock);
    if (front) front->PollEvents();
    ScriptRunner::State s = run->runner->Advance(world.clock().realTime, *run->target);
    if (s == ScriptRunner::State::Failed) {
      std::fprintf(stderr, "ragdash: %s\n", run->runner->error().c_str());
      run->code = kScript;
      return finish(*run, o);
    }
    if (s == ScriptRunner::State::Finished && !o.script.empty()) return finish(*run, o);
    if (world.quitRequested()) return finish(*run, o);
    if (o.maxSeconds && world.clock().realTime + 1e-9 >= *o.maxSeconds) return finish(*run, o);
    if (!front) {
      world.Step(o.dt);
      if (!ContentFailed(world)) return true;
      run->code = kContent;
      return false;
    }
    const FrameRateSettings* pace = world.FindService<FrameRateSettings>();
    double step = front->NextStep(wallClock && pace ? pace->targetFrameRate : -1, pace ? pace->vSyncCount : 1);
    if (!wallClock) step = o.dt;
    front->SyncScreen();
    if (wallClock && front->paused()) {
      front->DrawAndPresent();  // keeps the window painted; the game's clocks stand still
      return true;
    }
    world.Step(step);
    if (ContentFailed(world)) {
      // The error screen takes over the following frames.
      front->ShowContentError(*world.Service<SceneManager>().firstContentError());
      run->realTime = world.clock().realTime;
      run->code = kContent;
      run->showsError = true;
      return true;
    }
    front->DrawAndPresent();
    return true;
  });
  return run->code;
}

}  // namespace rd::app

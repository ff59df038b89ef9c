#include "app/launcher.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/bot.h"
#include "app/check_content.h"
#include "app/script.h"
#include "app/script_target.h"
#include "app/types.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/storage.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;

bool ParseDouble(const std::string& s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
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

}  // namespace

std::string Usage() {
  return "usage: ragdash [--headless] [--content DIR] [--data-dir DIR] [--scene INDEX|NAME] [--seed N]\n"
         "               [--dt SECONDS] [--script FILE] [--max-seconds S] [--bot [--levels N]]\n"
         "       ragdash --check-content [--json] [--content DIR]\n";
}

std::optional<std::string> ParseArgs(int argc, const char* const* argv, Options& out) {
  if (argc > 0) g_argv0 = argv[0];
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--content") {
      if (!value(o.content)) return "--content needs a folder";
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return "--data-dir needs a folder";
    } else if (a == "--scene") {
      if (!value(o.scene)) return "--scene needs a build index or a scene name";
    } else if (a == "--seed") {
      if (!value(v)) return "--seed needs a number";
      uint64_t seed = 0;
      auto r = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return "--seed takes a whole number >= 0, got \"" + v + "\"";
      o.seed = seed;
    } else if (a == "--dt") {
      if (!value(v) || !ParseDouble(v, o.dt) || !(o.dt > 0) || o.dt > 1) return "--dt takes seconds in (0, 1]";
    } else if (a == "--script") {
      if (!value(o.script)) return "--script needs a file";
    } else if (a == "--max-seconds") {
      double s = 0;
      if (!value(v) || !ParseDouble(v, s) || !(s >= 0)) return "--max-seconds takes seconds >= 0";
      o.maxSeconds = s;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--levels") {
      if (!value(v)) return "--levels needs a number";
      auto r = std::from_chars(v.data(), v.data() + v.size(), o.botLevels);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || o.botLevels < 1)
        return "--levels takes a whole number >= 1, got \"" + v + "\"";
    } else if (a == "--check-content") {
      o.checkContent = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--help" || a == "-h") {
      return std::string("help");
    } else {
      return "unknown argument \"" + a + "\"";
    }
  }
  out = o;
  return std::nullopt;
}

int Run(const Options& o) {
  if (o.checkContent)
    return CheckContent(o.content.empty() ? FindContentFolder(g_argv0.c_str()) : o.content, o.json, stdout, stderr);
  RegisterAllTypes();
  Script script;
  if (!o.script.empty()) {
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

  World world;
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
  if (!o.headless) std::fprintf(stderr, "ragdash: the window front end is not built yet; running headless\n");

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
    return kContent;
  }

  if (o.bot) {
    BotOptions bot;
    bot.levels = o.botLevels;
    bot.dt = o.dt;
    const int code = RunBot(world, bot, stdout);
    world.Quit();
    return code;
  }

  ScriptRunner runner(std::move(script));
  WorldScriptTarget target(world);
  int code = kOk;
  for (;;) {
    ScriptRunner::State s = runner.Advance(world.clock().realTime, target);
    if (s == ScriptRunner::State::Failed) {
      std::fprintf(stderr, "ragdash: %s\n", runner.error().c_str());
      code = kScript;
      break;
    }
    if (s == ScriptRunner::State::Finished && !o.script.empty()) break;
    if (world.quitRequested()) break;
    if (o.maxSeconds && world.clock().realTime + 1e-9 >= *o.maxSeconds) break;
    world.Step(o.dt);
    // A scene loaded later (a level, from inside a task) may fail where nobody catches it.
    if (const auto& error = world.Service<SceneManager>().firstContentError()) {
      std::fprintf(stderr, "ragdash: %s\n", error->c_str());
      return kContent;  // without the quit moments: nothing more is saved
    }
  }
  world.Quit();
  return code;
}

}  // namespace rd::app

#pragma once
// The ragdash executable's options and run loop. `ragdash --help` lists every flag with its
// default; the flags are declared once, in DeclareOptions (launcher.cpp).

#include <cstdint>
#include <optional>
#include <string>

namespace rd::app {

struct Options {
  bool headless = false;
  std::string content;     // default: the content/ folder found beside the executable or cwd
  std::string dataDir;     // default: the per-user private data folder
  std::string scene;       // build index or scene name; default the main scene (0)
  std::optional<uint64_t> seed;
  double dt = 1.0 / 60.0;  // real seconds per headless frame
  bool dtGiven = false;     // --dt given: fixed steps in a window too (recordings, tests)
  std::string script;
  std::optional<double> maxSeconds;
  bool window = false;     // a window or nothing (no fallback to headless)
  int width = 540;         // window size in points
  int height = 960;
  std::string screenshot;  // PNG of the last frame, written when the run ends
  bool help = false;       // --help: print Usage() on standard output, exit 0
  bool bot = false;        // play with the bot (app/bot.h) instead of a script
  int botLevels = 0;       // levels the bot wins before it ends; 0 = every level scene once
  bool checkContent = false;  // load every scene of the build list, print counts, run nothing
  bool json = false;          // --check-content prints JSON
  std::string record;         // write a recording of the run (app/tools/replay.h)
  std::string replay;         // play a recording back, headless
};

enum ExitCode : int { kOk = 0, kUsage = 1, kContent = 2, kScript = 3, kData = 4 };

// Fills `out`; returns an error message for bad arguments. --help sets `out.help`.
std::optional<std::string> ParseArgs(int argc, const char* const* argv, Options& out);
std::string Usage();

// Runs the game until it quits; returns the process exit code.
int Run(const Options& options);

// The content folder a run without --content uses (argv0: the executable, may be null).
std::string DefaultContentFolder(const char* argv0);

}  // namespace rd::app

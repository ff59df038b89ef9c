#pragma once
// The ragdash executable's options and run loop.
//   ragdash [--headless] [--content DIR] [--data-dir DIR] [--scene INDEX|NAME] [--seed N]
//           [--dt SECONDS] [--script FILE] [--max-seconds S] [--bot [--levels N]]
//   ragdash --check-content [--json] [--content DIR]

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
  std::string script;
  std::optional<double> maxSeconds;
  bool bot = false;        // play with the bot (app/bot.h) instead of a script
  int botLevels = 0;       // levels the bot wins before it ends; 0 = every level scene once
  bool checkContent = false;  // load every scene of the build list, print counts, run nothing
  bool json = false;          // --check-content prints JSON
};

enum ExitCode : int { kOk = 0, kUsage = 1, kContent = 2, kScript = 3, kData = 4 };

// Fills `out`; returns an error message for bad arguments.
std::optional<std::string> ParseArgs(int argc, const char* const* argv, Options& out);
std::string Usage();

// Runs the game until it quits; returns the process exit code.
int Run(const Options& options);

}  // namespace rd::app

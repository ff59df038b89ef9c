/*
 * Tries a tool command first, then parses the flags, passes them through PrepareReplay and runs
 * the game; the first step to yield an exit code ends the process with it.
 */
#include <cstdio>

#include "app/launcher.h"
#include "app/tools/replay.h"
#include "app/tools/tools.h"

int main(int argc, char** argv) {
  if (const auto code = rd::app::tools::RunTool(argc, argv)) return *code;
  rd::app::Options options;
  if (auto error = rd::app::ParseArgs(argc, argv, options)) {
    std::fprintf(stderr, "ragdash: %s\n(ragdash --help lists the flags)\n", error->c_str());
    return rd::app::kUsage;
  }
  if (options.help) {
    std::fputs(rd::app::Usage().c_str(), stdout);
    return rd::app::kOk;
  }
  if (const auto code = rd::app::tools::PrepareReplay(options, argv[0])) return *code;
  return rd::app::Run(options);
}

#include <cstdio>

#include "app/launcher.h"

int main(int argc, char** argv) {
  rd::app::Options options;
  if (auto error = rd::app::ParseArgs(argc, argv, options)) {
    std::fprintf(stderr, "ragdash: %s\n(ragdash --help lists the flags)\n", error->c_str());
    return rd::app::kUsage;
  }
  if (options.help) {
    std::fputs(rd::app::Usage().c_str(), stdout);
    return rd::app::kOk;
  }
  return rd::app::Run(options);
}

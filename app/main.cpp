#include <cstdio>

#include "app/launcher.h"

int main(int argc, char** argv) {
  rd::app::Options options;
  if (auto error = rd::app::ParseArgs(argc, argv, options)) {
    std::fprintf(stderr, "ragdash: %s\n%s", error->c_str(), rd::app::Usage().c_str());
    return rd::app::kUsage;
  }
  return rd::app::Run(options);
}

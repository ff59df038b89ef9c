#pragma once
// The main of a benchmark executable with allocation checks. `--check` runs the checks only
// (allocation counts, never timings) and exits 1 when one fails: CI runs that in make test.
// `--check --trace` also writes where each counted allocation came from (malloc_counter.h);
// a last argument runs only the checks whose name contains it.
// Anything else runs the benchmarks, as benchmark_main would.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/malloc_counter.h"

namespace rd::bench {

struct AllocationCheck {
  const char* name;
  std::function<long()> allocations;  // what the checked frames allocated; 0 passes
};

inline int BenchMain(int argc, char** argv, const std::vector<AllocationCheck>& checks) {
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
    int arg = 2;
    if (argc > arg && std::strcmp(argv[arg], "--trace") == 0) {
      TraceAllocations();
      ++arg;
    }
    const char* only = argc > arg ? argv[arg] : "";
    int failed = 0;
    for (const AllocationCheck& c : checks) {
      if (!std::strstr(c.name, only)) continue;
      const long n = c.allocations();
      std::printf("%s %s: %ld allocations\n", n == 0 ? "ok  " : "FAIL", c.name, n);
      std::fflush(stdout);
      failed += n != 0;
    }
    return failed ? 1 : 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace rd::bench

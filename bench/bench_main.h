#pragma once
// The main of a benchmark executable with allocation checks. `--check` runs the checks only
// (allocation counts, never timings) and exits 1 when one fails: CI runs that in make test.
// Anything else runs the benchmarks, as benchmark_main would.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace rd::bench {

struct AllocationCheck {
  const char* name;
  long (*allocations)();  // what the checked frames allocated; 0 passes
};

inline int BenchMain(int argc, char** argv, std::initializer_list<AllocationCheck> checks) {
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
    int failed = 0;
    for (const AllocationCheck& c : checks) {
      const long n = c.allocations();
      std::printf("%s %s: %ld allocations\n", n == 0 ? "ok  " : "FAIL", c.name, n);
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

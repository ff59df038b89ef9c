#pragma once
// Counts every heap allocation of the process at the C library's level (malloc, calloc,
// realloc, the aligned forms): operator new, Bullet's aligned allocator and the C code
// below all end there. Include it in exactly one file of a benchmark executable.
//
// Where a check's frames allocate: with tracing on (TraceAllocations), every allocation made
// while a Watch is open writes its return addresses to standard error, as offsets into the
// executable ("alloc 0x1a2b 0x3c4d ..."), for scripts/alloc_stacks.sh to resolve.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <execinfo.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

extern "C" char __executable_start;
extern "C" char etext;

namespace rd::bench {
inline std::atomic<long> g_allocations{0};
inline bool g_trace = false;     // set once, before any Watch
inline int g_watching = 0;       // open Watches
inline thread_local bool g_in_trace = false;
inline long Allocations() { return g_allocations.load(std::memory_order_relaxed); }

inline void TraceAllocations() {
  void* warm[2];
  backtrace(warm, 2);  // its first call loads the unwinder, which allocates
  g_trace = true;
}

inline void WriteTrace() {
  if (g_in_trace) return;
  g_in_trace = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  char line[24 * 20 + 8] = "alloc";
  size_t at = 5;
  const auto base = reinterpret_cast<uintptr_t>(&__executable_start);
  const auto end = reinterpret_cast<uintptr_t>(&etext);
  for (int i = 2; i < n && at + 20 < sizeof line; ++i) {
    const auto a = reinterpret_cast<uintptr_t>(frames[i]);
    // Outside the executable (the C library, Bullet): the absolute address, marked.
    at += static_cast<size_t>(a >= base && a < end ? std::snprintf(line + at, 20, " 0x%lx", static_cast<unsigned long>(a - base - 1))
                                        : std::snprintf(line + at, 20, " !%lx", static_cast<unsigned long>(a)));
  }
  line[at++] = '\n';
  (void)!write(2, line, at);
  g_in_trace = false;
}

inline void CountAllocation() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_trace && g_watching > 0) WriteTrace();
}

// What `frames` allocates; traced when tracing is on.
template <class F>
long CountAllocations(F&& frames) {
  const long before = Allocations();
  ++g_watching;
  frames();
  --g_watching;
  return Allocations() - before;
}
}  // namespace rd::bench

extern "C" {
void* malloc(size_t n) {
  rd::bench::CountAllocation();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  rd::bench::CountAllocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  rd::bench::CountAllocation();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t n) {
  rd::bench::CountAllocation();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  rd::bench::CountAllocation();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  rd::bench::CountAllocation();
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, n);
  if (!p && n) return ENOMEM;
  *out = p;
  return 0;
}
}

#pragma once
// Counts every heap allocation of the process at the C library's level (malloc, calloc,
// realloc, the aligned forms): operator new, Bullet's aligned allocator and the C code
// below all end there. Include it in exactly one file of a benchmark executable.

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace rd::bench {
inline std::atomic<long> g_allocations{0};
inline long Allocations() { return g_allocations.load(std::memory_order_relaxed); }
inline void CountAllocation() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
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

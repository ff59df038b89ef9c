/*
 * Replaces the global operator new and delete with malloc-backed ones that count allocations while
 * at least one AllocationCounter is alive; each counter reports how far the shared total has grown
 * since its own construction.
 */
#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
size_t g_allocations = 0;
int g_counters = 0;

void* Allocate(std::size_t n) {
  if (g_counters > 0) ++g_allocations;
  // malloc(0) may return null, which would be taken for exhausted memory, so a zero-size request
  // asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace rd::test {

AllocationCounter::AllocationCounter() : start_(g_allocations) { ++g_counters; }
AllocationCounter::~AllocationCounter() { --g_counters; }
size_t AllocationCounter::count() const { return g_allocations - start_; }

}  // namespace rd::test

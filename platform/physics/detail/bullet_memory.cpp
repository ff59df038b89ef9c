// Bullet's memory: small blocks are kept for reuse instead of going back to the C library
// (a couple of thousand of each size).
// Bullet's broadphase moves a proxy between its two trees whenever the proxy starts or stops
// moving (a trap pausing, a body falling asleep or waking), one node allocation and free
// each time; recycled here, a steady level allocates nothing. Larger blocks (arrays that
// grow once) go straight to the C library.
//
// Installed before main, ahead of any Bullet allocation: a block must be freed by the
// allocator that made it. The free lists are per thread (a block freed on another thread
// serves that thread next), so no lock is taken.

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace rd::physics_detail {
namespace {

constexpr size_t kHeader = 16;  // keeps the C library's 16-byte alignment of what follows
constexpr size_t kGrain = 16;
constexpr size_t kSmallest = 1;
constexpr size_t kLargestKept = 512;
constexpr size_t kClasses = kLargestKept / kGrain + 1;
constexpr uint32_t kLarge = 0;

struct Header {
  uint32_t sizeClass;  // kLarge, or the kept size / kGrain
};
static_assert(sizeof(Header) <= kHeader);

struct FreeBlock {
  FreeBlock* next;
};

// A couple of thousand blocks of a size cover the churn of a running level and a level built
// again after the last one left; what an unloading frees beyond that goes back to the C
// library, which lays the next level out better.
constexpr uint32_t kKeptPerClass = 2048;

thread_local FreeBlock* freeLists[kClasses] = {};
thread_local uint32_t freeCounts[kClasses] = {};

void* Allocate(size_t size) {
  const size_t sizeClass = size <= kLargestKept ? (std::max(size, kSmallest) + kGrain - 1) / kGrain : kLarge;
  FreeBlock*& list = freeLists[sizeClass];
  if (sizeClass != kLarge && list) {
    FreeBlock* block = list;
    list = block->next;
    --freeCounts[sizeClass];
    return block;
  }
  const size_t body = sizeClass == kLarge ? size : sizeClass * kGrain;
  auto* raw = static_cast<char*>(std::malloc(kHeader + body));
  if (!raw) return nullptr;
  reinterpret_cast<Header*>(raw)->sizeClass = static_cast<uint32_t>(sizeClass);
  return raw + kHeader;
}

void Free(void* p) {
  if (!p) return;
  char* raw = static_cast<char*>(p) - kHeader;
  const uint32_t sizeClass = reinterpret_cast<Header*>(raw)->sizeClass;
  if (sizeClass == kLarge || freeCounts[sizeClass] >= kKeptPerClass) {
    std::free(raw);
    return;
  }
  auto* block = static_cast<FreeBlock*>(p);
  block->next = freeLists[sizeClass];
  freeLists[sizeClass] = block;
  ++freeCounts[sizeClass];
}

const bool installed = [] {
  btAlignedAllocSetCustom(&Allocate, &Free);
  return true;
}();

}  // namespace

// Referenced by the world's construction, so the linker keeps this file (and its
// installation) in every program that has a physics world.
bool BulletMemoryInstalled() { return installed; }

}  // namespace rd::physics_detail

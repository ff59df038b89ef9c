// What a frame of play does often must not reach the heap: a search of the scene with a
// lambda of any size, and a burst of tweens (a kill's loot flying to the player) in a fresh
// world. This binary counts operator new while a counter lives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/world.h"
#include "platform/tween/tween_system.h"

namespace {
size_t g_allocations = 0;
int g_counting = 0;

void* Allocate(std::size_t n) {
  if (g_counting > 0) ++g_allocations;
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

namespace rd {
namespace {

template <class F>
size_t AllocationsOf(F&& f) {
  const size_t before = g_allocations;
  ++g_counting;
  f();
  --g_counting;
  return g_allocations - before;
}

struct Marker : Behaviour {};

TEST(NoAllocationTest, SearchesAndTweenBurstsStayOffTheHeap) {
  World world;
  for (int i = 0; i < 20; ++i) world.CreateObject("o", world.CreateObject("p"))->AddComponent<Marker>();
  std::vector<Marker*> found;
  found.reserve(64);
  // Captures of more than two pointers: more than std::function keeps in place.
  int visited = 0, a = 0, b = 0, c = 0;
  EXPECT_EQ(AllocationsOf([&] {
              world.VisitActive([&](SceneObject&) { return ++visited + a + b + c > 0; });
              world.FindObjectsOfType(found);
            }),
            0u);
  EXPECT_EQ(visited, 40);
  EXPECT_EQ(found.size(), 20u);

  TweenSystem& tweens = Tweens(world);
  std::vector<SceneObject*> loot;
  for (int i = 0; i < 60; ++i) loot.push_back(world.CreateObject("money"));
  EXPECT_EQ(AllocationsOf([&] {
              for (SceneObject* o : loot) {
                tweens.Move(o->transform(), Vec3(0, 2, 0), 0.5f);
                tweens.Scale(o->transform(), Vec3(0), 0.5f);
              }
              world.Step(0.1);
            }),
            0u);
}

}  // namespace
}  // namespace rd

// What a frame of play does often must not reach the heap: a search of the scene with a
// lambda of any size, and a burst of tweens (a kill's loot flying to the player) in a fresh
// world.

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/world.h"
#include "platform/tween/tween_system.h"
#include "tests/support/allocation_counter.h"

namespace rd {
namespace {

template <class F>
size_t AllocationsOf(F&& f) {
  const test::AllocationCounter counter;
  f();
  return counter.count();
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

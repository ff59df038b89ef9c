#include <gtest/gtest.h>

#include "platform/core/describe.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/tasks/waits.h"

namespace rd {
namespace {

class Ticker : public Behaviour {
 public:
  int ticks = 0;
  int invoked = 0;
  template <class F>
  static void Describe(F& f) {
    f.Field("ticks", &Ticker::ticks);
    f.Op("Bump", &Ticker::Bump);
  }
  void Bump() { ++invoked; }
  void StartTicking() { StartRoutine(Tick(this)); }

 private:
  static Task<void> Tick(Ticker* self) {
    for (;;) {
      ++self->ticks;
      co_await WaitSeconds(0.1f);
    }
  }
};

TEST(RoutineTest, RoutinesUseGameTimeAndStopOnDeactivation) {
  TypeRegistry::Global().Register<Ticker>("Ticker");
  World world;
  world.clock().timeScale = 0.5f;
  auto* o = world.CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  t->StartTicking();
  EXPECT_EQ(t->ticks, 1);  // eager: the first step runs inside the call
  for (int i = 0; i < 21; ++i) world.Step(0.05);  // 1.05 s real = 0.525 s game
  EXPECT_EQ(t->ticks, 6);
  o->SetActive(false);
  EXPECT_EQ(t->running_routines(), 0u);
  EXPECT_EQ(world.scheduler().pending(), 0u);
  o->SetActive(true);
  for (int i = 0; i < 20; ++i) world.Step(0.05);
  EXPECT_EQ(t->ticks, 6);
}

TEST(RoutineTest, DestroyStopsRoutinesAndDelayedCalls) {
  TypeRegistry::Global().Register<Ticker>("Ticker");
  World world;
  auto* o = world.CreateObject("o");
  auto* t = o->AddComponent<Ticker>();
  t->StartTicking();
  t->InvokeLater("Bump", 0.3f);
  world.Destroy(o);
  world.Step(0.016);
  EXPECT_EQ(world.scheduler().pending(), 0u);
}

TEST(RoutineTest, InvokeLaterCallsTheOperationByNameAfterGameTime) {
  TypeRegistry::Global().Register<Ticker>("Ticker");
  World world;
  auto* t = world.CreateObject("o")->AddComponent<Ticker>();
  t->InvokeLater("Bump", 0.25f);
  world.Step(0.2);
  EXPECT_EQ(t->invoked, 0);
  world.Step(0.1);
  EXPECT_EQ(t->invoked, 1);
}

}  // namespace
}  // namespace rd

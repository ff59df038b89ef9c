/*
 * Checks what a coroutine sees when it awaits a tween. AwaitTween starts running at the call,
 * stops at the co_await and notes its progress in a Watch, so a test can tell a waiter that was
 * resumed from one still waiting or destroyed. The tests then end the tween by stepping the world,
 * killing it or destroying its target, and compare the awaited bool with how it ended. The
 * returned Task owns the waiting frame, so each test keeps it alive while the waiter matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tasks/task.h"
#include "platform/tween/tween_system.h"
#include "advance.h"

namespace rd {
namespace {

using tween_test::Advance;

struct Watch {
  int phase = 0;  // 1 waiting, 2 resumed
  bool completed = false;
  float seen = -1;  // the tweened value when the waiter resumed
  std::vector<std::string>* order = nullptr;
};

// The value is read through the pointer after the resume, so it shows what the tween had written
// by then. A waiter cancelled while suspended leaves phase at 1.
Task<void> AwaitTween(Tween t, Watch* w, const float* value) {
  w->phase = 1;
  bool completed = co_await t;
  w->completed = completed;
  w->seen = *value;
  w->phase = 2;
  if (w->order) w->order->push_back("waiter");
}

// Takes a pointer to the caller's Task variable, so the task to cancel may be assigned after this
// coroutine has started waiting.
Task<void> AwaitThenCancel(Tween t, Task<void>* other) {
  co_await t.Completion();
  other->Cancel();
}

class TweenAwaitTest : public ::testing::Test {
 protected:
  Tween FloatTween(float& v, float end, float duration) {
    return Tweens(world)
        .To([&v] { return v; }, [&v](float x) { v = x; }, end, duration)
        .SetEase(Ease::Linear);
  }

  World world;
  float v = 0;
  Watch watch;
};

TEST_F(TweenAwaitTest, ResumesInsideTheUpdateThatCompletesTheTween) {
  std::vector<std::string> order;
  watch.order = &order;
  Tween t = FloatTween(v, 1, 0.5f).OnComplete([&] { order.push_back("OnComplete"); });
  world.AddHook(Phase::AfterUpdate, [&] { order.push_back("after update"); });
  Task<void> task = AwaitTween(t, &watch, &v);
  EXPECT_EQ(watch.phase, 1);
  world.Step(0.25);
  EXPECT_EQ(watch.phase, 1);
  // The first step already ran the after-update hook; clearing leaves the entries of the
  // completing frame alone.
  order.clear();
  world.Step(0.25);
  EXPECT_EQ(watch.phase, 2);
  EXPECT_TRUE(watch.completed);
  EXPECT_EQ(watch.seen, 1.0f) << "the end value is written before waiters resume";
  EXPECT_EQ(order, (std::vector<std::string>{"OnComplete", "waiter", "after update"}));
  EXPECT_TRUE(task.done());
}

TEST_F(TweenAwaitTest, AKillReleasesItsWaitersInsideTheKill) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    Watch w;
    Tween t = FloatTween(v, 1, 1);
    Task<void> task = AwaitTween(t, &w, &v);
    world.Step(0.25);
    t.Kill(complete);
    EXPECT_EQ(w.phase, 2);
    EXPECT_EQ(w.completed, complete);
    EXPECT_TRUE(task.done());
  }
}

TEST_F(TweenAwaitTest, AnEndedTweenContinuesAtOnce) {
  Tween done = FloatTween(v, 1, 0.1f);
  world.Step(0.2);
  Task<void> a = AwaitTween(done, &watch, &v);
  EXPECT_EQ(watch.phase, 2);
  EXPECT_TRUE(watch.completed);

  // A killed tween and an empty handle also continue without suspending, but report false.
  Watch killed;
  Tween k = FloatTween(v, 0, 1);
  k.Kill();
  Task<void> b = AwaitTween(k, &killed, &v);
  EXPECT_EQ(killed.phase, 2);
  EXPECT_FALSE(killed.completed);

  Watch empty;
  Task<void> c = AwaitTween(Tween(), &empty, &v);
  EXPECT_EQ(empty.phase, 2);
  EXPECT_FALSE(empty.completed);
}

TEST_F(TweenAwaitTest, WaitersOfKilledSequencesAndDeadTargetsLearnTheyWereKilled) {
  Transform& target = world.CreateObject("target")->transform();
  Tween child = Tweens(world).Move(target, Vec3(1, 0, 0), 1);
  // Looped without end, so the kill is what releases both waiters, the child's as well as the
  // sequence's.
  Sequence seq = Tweens(world).NewSequence().Append(child).SetLoops(-1);
  Watch onChild, onSeq;
  Task<void> a = AwaitTween(child, &onChild, &v);
  Task<void> b = AwaitTween(seq, &onSeq, &v);
  Advance(world, 0.5);
  seq.Kill();
  EXPECT_EQ(onChild.phase, 2);
  EXPECT_FALSE(onChild.completed);
  EXPECT_EQ(onSeq.phase, 2);
  EXPECT_FALSE(onSeq.completed);

  Watch onDead;
  Tween move = Tweens(world).Move(target, Vec3(0, 0, 1), 1);
  Task<void> c = AwaitTween(move, &onDead, &v);
  world.Destroy(&target.object());
  // The object still exists during the first step and is freed at its end; the second step finds
  // the target gone and releases the waiter.
  world.Step(0.1);
  world.Step(0.1);
  EXPECT_EQ(onDead.phase, 2);
  EXPECT_FALSE(onDead.completed);
}

TEST_F(TweenAwaitTest, DestroyedWaitersDeregister) {
  Tween t = FloatTween(v, 1, 0.5f);
  // The middle one of three is cancelled, so its neighbours on both sides must still be resumed.
  Watch first, second, third;
  Task<void> a = AwaitTween(t, &first, &v);
  Task<void> b = AwaitTween(t, &second, &v);
  Task<void> c = AwaitTween(t, &third, &v);
  b.Cancel();  // as a routine stopped by its owner
  Advance(world, 0.5);
  EXPECT_EQ(first.phase, 2);
  EXPECT_EQ(second.phase, 1);
  EXPECT_EQ(third.phase, 2);
}

TEST_F(TweenAwaitTest, AWaiterCancelledBeforeItsTurnIsNotResumed) {
  Tween t = FloatTween(v, 1, 0.5f);
  Watch after;
  Task<void> victim;
  // Waits first and so is resumed first; victim is still empty here and is filled on the next
  // line, before the tween ends.
  Task<void> killer = AwaitThenCancel(t, &victim);
  victim = AwaitTween(t, &after, &v);
  Advance(world, 0.5);
  EXPECT_TRUE(killer.done());
  EXPECT_EQ(after.phase, 1) << "its frame was destroyed while it waited";
  EXPECT_FALSE(victim.valid());
}

TEST(TweenAwaitShutdownTest, AWaiterOutlivingItsWorldLetsGoQuietly) {
  // Declared outside the world's scope so that the suspended frame outlives the tween system.
  // Phase stays 1: tearing down the world does not resume it.
  Task<void> task;
  Watch w;
  float v = 0;
  {
    World world;
    Tween t = Tweens(world).To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f);
    task = AwaitTween(t, &w, &v);
    world.Step(0.1);
  }
  EXPECT_EQ(w.phase, 1);
  task.Cancel();  // its awaiter must not reach for the tween system that is gone
}

}  // namespace
}  // namespace rd

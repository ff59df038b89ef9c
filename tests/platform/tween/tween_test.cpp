/*
 * Exercises the tween system through a World stepped by hand, so each expected value follows from
 * the seconds given to Step or Advance. Tweens read and write plain floats, transforms or bodies
 * through getters, setters and hooks; the tests look at the values written, the callback counts
 * and the state of the handles. Covered are timing and easing, loops, kills, time scale, physics
 * updates, destroyed targets, slot reuse, and callbacks that throw or change other tweens. Most
 * expected numbers use linear easing, where the value is start + (end - start) * elapsed /
 * duration.
 */
#include "platform/tween/tween_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "advance.h"

namespace rd {
namespace {

using tween_test::Advance;

class TweenTest : public ::testing::Test {
 protected:
  // Frames of `step` real seconds until `seconds` have passed.
  void Run(double seconds, double step = 0.02) {
    // Rounded rather than cut, so a quotient a hair below a whole number does not lose a frame:
    // 0.3 s at 1/60 s gives 18 frames.
    long frames = std::lround(seconds / step);
    for (long i = 0; i < frames; ++i) world.Step(step);
  }
  Tween FloatTween(float& v, float end, float duration) {
    return tweens.To([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
  }

  World world;
  // Bound from world, so it has to be declared after it: members are initialised in declaration
  // order.
  TweenSystem& tweens = Tweens(world);
};

TEST_F(TweenTest, ReadsTheStartValueAtTheFirstUpdateAfterItsDelay) {
  float v = 0;
  int starts = 0;
  FloatTween(v, 10, 1).SetEase(Ease::Linear).OnStart([&] { ++starts; });
  v = 5;  // changed after creation: the tween has not looked yet
  world.Step(0.25);
  EXPECT_NEAR(v, 5 + 5 * 0.25f, 1e-4f);
  EXPECT_EQ(starts, 1);

  float w = 0;
  // The delay is 0.5 s. The step below uses up half of it, so the start is not read yet and the
  // change of w to 2 still counts. The shared counter goes from 1 to 2 when this tween starts.
  Tween d = FloatTween(w, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
  world.Step(0.25);
  EXPECT_EQ(w, 0) << "nothing is written during the delay";
  EXPECT_EQ(starts, 1);
  w = 2;
  Advance(world, 0.5);  // 0.25 s past the delay, from the value read when it ran out
  EXPECT_NEAR(w, 2 + 8 * 0.25f, 1e-4f);
  EXPECT_EQ(starts, 2);
  EXPECT_NEAR(d.Elapsed(), 0.25f, 1e-4f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheLastUpdateWritesTheEndExactly) {
  float v = 0;
  Tween t = FloatTween(v, 1, 1);
  world.Step(0.25);
  world.Step(0.25);
  // Out-quad at half time: 1 - (1 - 0.5)^2 = 0.75, where a linear tween would be at 0.5.
  EXPECT_NEAR(v, 0.75f, 1e-5f);
  world.Step(0.25);
  // Overshoots on purpose: the steps add up to 1.05 s for a tween of 1 s, and the value must still
  // be exactly 1.
  world.Step(0.3);
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTest, IntTweensRoundHalfwayToEven) {
  int v = 0;
  Tween t = tweens.To([&] { return v; }, [&](int x) { v = x; }, 10, 1).SetEase(Ease::Linear);
  // The exact values are 2.5, 5, 7.5 and 10. The two halves go to the even neighbour, 2 and 8;
  // rounding halves up would give 3 and 8, cutting off 2 and 7.
  const struct {
    double step;
    int expected;
  } rows[] = {{0.25, 2}, {0.25, 5}, {0.25, 8}, {0.25, 10}};
  for (const auto& row : rows) {
    world.Step(row.step);
    EXPECT_EQ(v, row.expected) << "elapsed " << t.Elapsed();
  }
}

TEST_F(TweenTest, RestartLoopsReplayFromTheFirstStartValueWithCallbacksPerLoop) {
  struct Row {
    double time;
    float value;
    int steps;
    int completes;
    bool active;
  };
  struct Case {
    int loops;
    std::vector<Row> rows;
  };
  // A loop's end belongs to the next loop: at 1.0 s the value is back at 0 with one step counted.
  // The last loop has no successor, so at 3.0 s the value stays at 1, the third step and the
  // completion are both counted, and a further second changes nothing. With -1 loops the steps go
  // on counting and completion never comes.
  const Case cases[] = {
      {3,
       {{0.5, 0.5f, 0, 0, true}, {1.0, 0.0f, 1, 0, true}, {2.5, 0.5f, 2, 0, true},
        {3.0, 1.0f, 3, 1, false}, {4.0, 1.0f, 3, 1, false}}},
      {-1, {{0.5, 0.5f, 0, 0, true}, {10.25, 0.25f, 10, 0, true}, {100.5, 0.5f, 100, 0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops);
    World w;
    float v = 0;
    int steps = 0, completes = 0;
    Tween t = Tweens(w)
                  .To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completes; });
    double now = 0;
    for (const Row& row : c.rows) {
      // Steps of 0.25 s add up exactly in binary, so now lands on each row's time; the margin only
      // guards the comparison.
      while (now < row.time - 1e-9) {
        w.Step(0.25);
        now += 0.25;
      }
      SCOPED_TRACE(row.time);
      EXPECT_NEAR(v, row.value, 1e-4f);
      EXPECT_EQ(steps, row.steps);
      EXPECT_EQ(completes, row.completes);
      EXPECT_EQ(t.IsActive(), row.active);
    }
  }
}

TEST_F(TweenTest, KillWithOrWithoutCompletion) {
  struct Case {
    const char* name;
    double before;  // seconds run before the kill
    bool complete;
    float value;    // after the kill
    int completes;
    int starts;
  };
  // Completing a tween that has not started still starts it first, so OnStart and OnComplete both
  // run once. A plain kill leaves the value where it was and calls neither of them.
  const Case cases[] = {
      {"kill midway", 0.5, false, 0.5f, 0, 1},
      {"complete midway", 0.5, true, 1.0f, 1, 1},
      {"kill before it starts", 0, false, 0.0f, 0, 0},
      {"complete before it starts", 0, true, 1.0f, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    float v = 0;
    int completes = 0, starts = 0;
    Tween t = Tweens(w)
                  .To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .OnStart([&] { ++starts; })
                  .OnComplete([&] { ++completes; });
    if (c.before > 0) Advance(w, c.before);
    t.Kill(c.complete);
    EXPECT_NEAR(v, c.value, 1e-5f);
    EXPECT_EQ(completes, c.completes);
    EXPECT_EQ(starts, c.starts);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(t.IsComplete(), c.complete);
    Advance(w, 0.5);
    EXPECT_NEAR(v, c.value, 1e-5f) << "an ended tween writes no more";
    // Asks for completion even in the cases that were killed without it: the first kill decides,
    // and OnComplete must not run late.
    t.Kill(true);
    EXPECT_EQ(completes, c.completes) << "killing an ended tween does nothing";
  }
}

TEST_F(TweenTest, CompletingAnEndlessLoopEndsItsCurrentLoop) {
  float v = 0;
  int steps = 0, completes = 0;
  Tween t = FloatTween(v, 1, 1)
                .SetEase(Ease::Linear)
                .SetLoops(-1)
                .OnStepComplete([&] { ++steps; })
                .OnComplete([&] { ++completes; });
  // Two loops have ended and the third is halfway. Completing finishes that third loop, so the
  // step count becomes 3, and OnComplete runs although the loop count is endless.
  Run(2.5, 0.25);
  t.Kill(true);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTest, KillAllStopsEveryTweenOfATargetAndSparesTheRest) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    World w;
    TweenSystem& ts = Tweens(w);
    Transform& a = w.CreateObject("a")->transform();
    Transform& b = w.CreateObject("b")->transform();
    Tween moveA = ts.Move(a, Vec3(4, 0, 0), 4).SetEase(Ease::Linear);
    Tween scaleA = ts.Scale(a, Vec3(2), 4).SetEase(Ease::Linear);
    Tween moveB = ts.Move(b, Vec3(0, 0, 4), 4).SetEase(Ease::Linear);
    float v = 0;
    // A value tween has no object of its own; SetTarget is what lets KillAll find it under a.
    Tween value = ts.To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 4.0f).SetTarget(&a);
    Tween spin = ts.RotateBy(a, Vec3(0, 360, 0), 4);
    Sequence seq = ts.NewSequence().Append(spin).Append(ts.Move(b, Vec3(0, 0, -4), 4));
    Advance(w, 1);

    // Four tweens have a as their target: the move, the scale, the value and the spin, which is
    // found although it sits inside a sequence. The sequence itself and both moves of b are not
    // counted.
    EXPECT_EQ(ts.KillAll(&a, complete), 4);
    EXPECT_FALSE(moveA.IsActive());
    EXPECT_FALSE(scaleA.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_FALSE(spin.IsActive());
    EXPECT_TRUE(moveB.IsActive());
    EXPECT_TRUE(seq.IsActive()) << "the sequence goes on without its killed child";
    if (complete) {
      EXPECT_NEAR(a.position().x, 4, 1e-5f);
      EXPECT_NEAR(a.localScale().y, 2, 1e-5f);
      EXPECT_EQ(v, 1.0f);
    } else {
      EXPECT_NEAR(a.position().x, 1, 1e-4f);
      EXPECT_NEAR(a.localScale().y, 1.25f, 1e-4f);
    }
    Vec3 where = a.position();
    Advance(w, 1);
    EXPECT_EQ(a.position(), where);
    // Two seconds into moveB: 4 * 2/4 = 2. The sequence's own move of b, appended after the
    // four-second spin, has not begun to pull b back.
    EXPECT_NEAR(b.position().z, 2, 1e-4f);
    EXPECT_EQ(ts.KillAll(&a), 0);
  }
}

TEST_F(TweenTest, UnscaledFrameTweensKeepRealTimeUnderSlowMotion) {
  // In 0.3 s of real time just 0.015 s of game time pass: the unscaled tween is at 0.3 / 0.6 =
  // 0.5, the scaled one at 0.015 / 0.6 = 0.025.
  world.clock().timeScale = 0.05f;
  float real = 0, game = 0;
  Tween r = FloatTween(real, 1, 0.6f).SetEase(Ease::Linear).SetUnscaled();
  Tween g = FloatTween(game, 1, 0.6f).SetEase(Ease::Linear);
  Run(0.3, 1.0 / 60);
  EXPECT_NEAR(real, 0.5f, 1e-3f);
  EXPECT_NEAR(game, 0.025f, 1e-3f);
  Run(0.3, 1.0 / 60);
  EXPECT_FALSE(r.IsActive());
  EXPECT_EQ(real, 1.0f);
  EXPECT_NEAR(game, 0.05f, 1e-3f);
  EXPECT_TRUE(g.IsActive());
}

TEST_F(TweenTest, ScaleYPopsOnRealTimeEvenWithTimeStopped) {
  world.clock().timeScale = 0;
  Transform& shown = world.CreateObject("unscaled")->transform();
  Transform& frozen = world.CreateObject("scaled")->transform();
  // Both start flat, with y at 0, so the one that follows game time has to stay flat while time
  // stands still.
  for (Transform* t : {&shown, &frozen}) t->SetLocalScale(Vec3(1, 0, 1));
  tweens.ScaleY(shown, 1, 0.8f).SetEase(Ease::OutElastic).SetUnscaled();
  tweens.ScaleY(frozen, 1, 0.8f).SetEase(Ease::OutElastic);
  Run(0.8, 1.0 / 60);
  EXPECT_EQ(shown.localScale(), Vec3(1, 1, 1));
  EXPECT_EQ(frozen.localScale(), Vec3(1, 0, 1));
}

TEST_F(TweenTest, PhysicsTweensAdvanceOnlyInPhysicsStepsBeforeTheSimulation) {
  float v = 0;
  std::vector<float> seenBySimulation;
  // Records the value at the moment the simulation runs. A first entry of 0.2 rather than 0 shows
  // that the tween moved earlier in the same physics step.
  world.AddHook(Phase::PhysicsSimulate, [&] { seenBySimulation.push_back(v); });
  Tween t = FloatTween(v, 1, 0.1f).SetEase(Ease::Linear).SetUpdate(UpdateOn::Physics);
  world.Step(0.01);  // no physics step is due yet
  EXPECT_EQ(v, 0);
  world.Step(0.01);
  // By now 0.06 s have passed, which makes three physics steps of 0.02 s. Each moves the tween by
  // 0.02 / 0.1 = 0.2, however the frames divide the time.
  world.Step(0.04);  // two steps in one frame
  ASSERT_EQ(seenBySimulation.size(), 3u);
  EXPECT_NEAR(seenBySimulation[0], 0.2f, 1e-4f);
  EXPECT_NEAR(seenBySimulation[1], 0.4f, 1e-4f);
  EXPECT_NEAR(seenBySimulation[2], 0.6f, 1e-4f);
  world.clock().timeScale = 0;
  Run(1);
  EXPECT_NEAR(v, 0.6f, 1e-4f) << "no game time, no physics step";
  world.clock().timeScale = 1;
  // Three frames of 0.02 s; the tween needs two more physics steps to get from 0.6 to 1.
  Run(0.06);
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(t.IsActive());
}

// Stands in for a physics body: the hooks cast the Object back to it, so tweens that use those
// hooks must be given a FakeBody. The moves are kept to show that the hook was really used.
struct FakeBody : Object {
  Vec3 position{0};
  std::vector<Vec3> moves;
};

// A launch moved on the physics step, independent of the time scale: 6 units at 12 units per
// second take half a second of real time, also in slow motion with the physics step
// shortened alongside, or left long.
TEST_F(TweenTest, UnscaledPhysicsTweensTakeTheirRealDurationAtAnyTimeScale) {
  const struct {
    float timeScale;
    float physicsStep;
  } cases[] = {{1, 0.02f}, {0.05f, 0.001f}, {0.5f, 0.02f}, {0.05f, 0.02f}};
  // In the last case the slack is 0.4 + 1/60, about 0.417 s, since the launch can end only on a
  // physics step; in the first it is about 0.037 s.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " step " << c.physicsStep);
    World w;
    w.clock().timeScale = c.timeScale;
    w.clock().physicsStep = c.physicsStep;
    TweenSystem& ts = Tweens(w);
    ts.SetBodyHooks({[](Object& b) { return static_cast<FakeBody&>(b).position; },
                     [](Object& b, const Vec3& p) {
                       auto& body = static_cast<FakeBody&>(b);
                       body.position = p;
                       body.moves.push_back(p);
                     }});
    FakeBody body;
    Tween launch = ts.MoveBody(body, Vec3(6, 0, 0), 6.0f / 12.0f)
                       .SetEase(Ease::OutQuint)
                       .SetUpdate(UpdateOn::Physics)
                       .SetUnscaled();
    // One physics step stands for physicsStep / timeScale of real time: the launch ends
    // within one such step (and one frame) of half a second.
    const double slack = c.physicsStep / c.timeScale + 1.0 / 60;
    double real = 0;
    // The cap of 5 s turns a launch that never ends into a failed expectation instead of a hang.
    while (launch.IsActive() && real < 5) {
      w.Step(1.0 / 60);
      real += 1.0 / 60;
    }
    EXPECT_NEAR(real, 0.5, slack);
    EXPECT_EQ(body.position, Vec3(6, 0, 0));
    EXPECT_FALSE(body.moves.empty());
    // The finished launch no longer counts as a tween of the body.
    EXPECT_EQ(ts.KillAll(&body), 0);
  }
}

TEST_F(TweenTest, BodyTweensStopWithKillAllOfTheBody) {
  FakeBody body;
  tweens.SetBodyHooks({[](Object& b) { return static_cast<FakeBody&>(b).position; },
                       [](Object& b, const Vec3& p) { static_cast<FakeBody&>(b).position = p; }});
  Tween dash = tweens.MoveBody(body, Vec3(0, 0, 10), 1).SetEase(Ease::Linear);
  Advance(world, 0.5);
  EXPECT_NEAR(body.position.z, 5, 1e-4f);
  // The body passed to MoveBody is also the tween's target, so no SetTarget is needed for KillAll
  // to find it.
  EXPECT_EQ(tweens.KillAll(&body), 1);
  Advance(world, 0.5);
  EXPECT_NEAR(body.position.z, 5, 1e-4f);
  EXPECT_FALSE(dash.IsComplete());
}

TEST_F(TweenTest, RotateBySpinsSteadilyThroughItsLoops) {
  // Run both ways, because a full turn has the same end orientation as its start: a tween that
  // compared only the two orientations would not move, or would lose the sign.
  for (float sign : {1.0f, -1.0f}) {
    SCOPED_TRACE(sign);
    World w;
    Transform& t = w.CreateObject("spinner")->transform();
    Tweens(w).RotateBy(t, Vec3(0, 360 * sign, 0), 4).SetEase(Ease::Linear).SetLoops(-1);
    Vec3 last = t.forward();
    double time = 0;
    // At 30 frames a second, 90 degrees a second make 3 degrees a frame. The loop restarts every
    // 120 frames, so the run crosses two restarts, and 900 degrees leave the spinner facing -z.
    for (int i = 0; i < 300; ++i) {  // 10 s: two and a half turns
      w.Step(1.0 / 30);
      time += 1.0 / 30;
      Vec3 f = t.forward();
      // 90 degrees a second, never a jump at the loop's restart.
      EXPECT_NEAR(AngleBetween(last, f), 3.0f, 0.01f) << "t=" << time;
      // The turn's direction: positive about up goes from +z towards +x.
      EXPECT_GT(glm::cross(last, f).y * sign, 0) << "t=" << time;
      last = f;
    }
    EXPECT_NEAR(t.forward().x, 0, 1e-3f);
    EXPECT_NEAR(t.forward().z, -1, 1e-3f);
  }
}

TEST_F(TweenTest, LookAtTurnsFromTheRotationAtItsStart) {
  Transform& t = world.CreateObject("looker")->transform();
  t.SetLocalPosition(Vec3(0, 0, 0));
  // Created while the looker still has its first rotation. The turn must start from the rotation
  // set during the delay, so the direction is not fixed at creation.
  Tween look = tweens.LookAt(t, Vec3(5, 0, 0), 1).SetEase(Ease::Linear).SetDelay(0.5f);
  world.Step(0.25);
  t.SetRotation(LookRotation(Vec3(0, 0, -1)));  // where it faces when the delay runs out
  world.Step(0.25);
  Advance(world, 0.5);
  // From -z to +x is a quarter turn; halfway through, the forward vector is 45 degrees from both
  // ends.
  EXPECT_NEAR(AngleBetween(t.forward(), Vec3(0, 0, -1)), 45, 0.1f);
  EXPECT_NEAR(AngleBetween(t.forward(), Vec3(1, 0, 0)), 45, 0.1f);
  Advance(world, 0.5);
  EXPECT_NEAR(AngleBetween(t.forward(), Vec3(1, 0, 0)), 0, 0.01f);
  EXPECT_TRUE(look.IsComplete());
}

TEST_F(TweenTest, TweenOfADestroyedObjectDiesQuietly) {
  // The first step lets the tween run, so it is its target's death during play that is tested, not
  // a failure to start. It ends as killed, not as complete, and leaves the active count.
  SceneObject* o = world.CreateObject("doomed");
  int completes = 0;
  Tween move = tweens.Move(o->transform(), Vec3(1, 0, 0), 1).OnComplete([&] { ++completes; });
  world.Step(0.1);
  world.Destroy(o);
  world.Step(0.1);  // destroyed at the end of this frame
  world.Step(0.1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(move.IsComplete());
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, PausedTweensWaitAndStartWhenPlayed) {
  float v = 0;
  // Paused before its first update, so the start value is not read either. After Play the tween
  // goes from the 0.5 set meanwhile: 0.5 + 0.5 * 0.25 = 0.625.
  Tween t = FloatTween(v, 1, 1).SetEase(Ease::Linear).Pause();
  Advance(world, 0.5);
  EXPECT_EQ(v, 0);
  v = 0.5f;
  t.Play();
  world.Step(0.25);
  EXPECT_NEAR(v, 0.5f + 0.5f * 0.25f, 1e-5f);
}

TEST_F(TweenTest, HandlesOfEndedTweensAreInertAndSlotsAreReused) {
  Tween empty;
  EXPECT_FALSE(empty.IsActive());
  // SetEase on an empty handle must return something that can still be chained.
  empty.SetEase(Ease::InBack).Kill(true);  // no system: nothing happens

  float v = 0;
  Tween first = FloatTween(v, 1, 0.1f);
  world.Step(0.2);
  ASSERT_TRUE(first.IsComplete());
  // If these settings were taken, the failing callback could run when a later tween in the same
  // slot completes.
  first.SetLoops(-1).OnComplete([] { ADD_FAILURE() << "an ended tween takes no settings"; });
  // Enough churn for the pool to hand the first slot out again; its new tweens complete.
  for (int round = 0; round < 3; ++round) {
    // The handles are dropped at once; the tweens live on in the system and end in the next step,
    // as 0.02 s is longer than their 0.01 s.
    for (int i = 0; i < 100; ++i) FloatTween(v, 1, 0.01f);
    EXPECT_FALSE(first.IsActive()) << "a reused slot does not revive an old handle";
    world.Step(0.02);
  }
  EXPECT_EQ(tweens.activeCount(), 0u);
  // It was true before the churn. Once the slot serves another tween, the old handle can no longer
  // tell how its own tween ended, so ask before the slot is reused.
  EXPECT_FALSE(first.IsComplete()) << "the slot's new tween is not the old one";
}

TEST_F(TweenTest, CallbacksMayKillCreateAndComplete) {
  float a = 0, b = 0, c = 0;
  Tween tb = FloatTween(b, 1, 1).SetEase(Ease::Linear);
  Tween ta = FloatTween(a, 1, 0.5f).SetEase(Ease::Linear);
  Tween tc;
  int updates = 0;
  // The value is written before OnUpdate runs, so a keeps this update's 0.25 / 0.5 = 0.5 although
  // the tween kills itself here.
  ta.OnUpdate([&] {
    ++updates;
    ta.Kill();  // itself, while running
  });
  tb.OnComplete([&] {
    // Made inside an update: first moved by the next pass.
    tc = FloatTween(c, 1, 1).SetEase(Ease::Linear);
  });
  world.Step(0.25);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_NEAR(a, 0.5f, 1e-5f);
  // OnComplete runs inside Kill, so tc is already set on the next line.
  tb.Kill(true);
  ASSERT_TRUE(tc.IsActive());
  world.Step(0.25);
  EXPECT_NEAR(c, 0.25f, 1e-5f);

  // A callback that kills a tween later in the same pass: that one is not updated.
  float d = 0, e = 0;
  Tween te;
  // Made before te, so the pass reaches it first. The lambda captures te by reference while it is
  // still empty; the next line fills it in before any update runs.
  FloatTween(d, 1, 1).OnUpdate([&] { te.Kill(); });
  te = FloatTween(e, 1, 1);
  world.Step(0.25);
  EXPECT_GT(d, 0);
  // Killed before its first update, so its setter has not been called even once.
  EXPECT_EQ(e, 0);
  EXPECT_FALSE(te.IsActive());
}

TEST_F(TweenTest, ThrowingCallbacksAreLoggedAndThrowingSettersKillOnlyTheirTween) {
  // Declared first so that it is already capturing when the callbacks below throw.
  log::LogCapture logs;
  float v = 0, w = 0;
  Tween noisy = FloatTween(v, 1, 1).OnUpdate([] { throw std::runtime_error("callback broke"); });
  // A throwing setter leaves the tween unable to write its value, so that tween ends. A throwing
  // OnUpdate costs only the callback: noisy goes on and reaches 1 after 1.1 s.
  auto breaks = [](float) { throw std::runtime_error("setter broke"); };
  Tween broken = tweens.To([&] { return w; }, breaks, 1.0f, 1.0f);
  Advance(world, 0.5);
  EXPECT_TRUE(logs.ErrorContains("callback broke"));
  EXPECT_TRUE(logs.ErrorContains("setter broke"));
  EXPECT_TRUE(noisy.IsActive());
  EXPECT_FALSE(broken.IsActive());
  Advance(world, 0.6);
  EXPECT_EQ(v, 1.0f);
}

TEST_F(TweenTest, AMoveOfAParentedTransformStartsFromItsWorldPosition) {
  SceneObject* parent = world.CreateObject("rail");
  parent->transform().SetLocalPosition(Vec3(10, 0, 0));
  // A quarter turn about y takes the child's local +z to world +x, and the scale of 2 doubles the
  // offset: 10 + 2 = 12 on x.
  parent->transform().SetLocalRotation(FromEuler(Vec3(0, 90, 0)));
  parent->transform().SetLocalScale(Vec3(2));
  SceneObject* child = world.CreateObject("cart", parent);
  child->transform().SetLocalPosition(Vec3(0, 0, 1));  // world (12, 0, 0)
  const Vec3 start = child->transform().position();
  ASSERT_NEAR(glm::length(start - Vec3(12, 0, 0)), 0, 1e-4f);
  tweens.Move(child->transform(), Vec3(0, 4, 0), 1).SetEase(Ease::Linear);
  Advance(world, 0.5);
  // Both ends are world positions: halfway from (12, 0, 0) to (0, 4, 0) is (6, 2, 0).
  EXPECT_NEAR(glm::length(child->transform().position() - (start + Vec3(0, 4, 0)) * 0.5f), 0, 1e-4f);
}

TEST_F(TweenTest, APhysicsTweenOfOneSecondEndsOnTheFiftiethStep) {
  float v = 0;
  int steps = 0, endedOnStep = 0;
  world.AddHook(Phase::PhysicsSimulate, [&] { ++steps; });
  // Tweens run before the simulation hook of the same step, so steps has not counted the current
  // step yet. Ending on the fiftieth, it reads 49, hence the + 1.
  FloatTween(v, 1, 1).SetUpdate(UpdateOn::Physics).OnComplete([&] { endedOnStep = steps + 1; });
  for (int i = 0; i < 60; ++i) world.Step(0.02);
  EXPECT_EQ(steps, 60);
  EXPECT_EQ(endedOnStep, 50);
}

TEST_F(TweenTest, ZeroOrOneLoopsPlayOnce) {
  // Zero is treated as one: the tween neither ends at once nor runs forever, and the loop end and
  // the completion are each reported once.
  for (int loops : {0, 1}) {
    SCOPED_TRACE(loops);
    float v = 0;
    int loopEnds = 0, completes = 0;
    Tween t = FloatTween(v, 1, 1)
                  .SetEase(Ease::Linear)
                  .SetLoops(loops)
                  .OnStepComplete([&] { ++loopEnds; })
                  .OnComplete([&] { ++completes; });
    Advance(world, 0.5);
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    EXPECT_TRUE(t.IsActive());
    // Goes a full second past the end, so an unwanted second loop would show up in the counts.
    Advance(world, 1.5);
    EXPECT_EQ(v, 1.0f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(loopEnds, 1);
    EXPECT_EQ(completes, 1);
  }
}

// A body the body hooks reach, living on an object that can be destroyed.
struct BodyComponent : Behaviour {
  Vec3 position{0};
  int moves = 0;
};

TEST_F(TweenTest, KillingTweensWhoseTargetsWereDestroyedIsSafe) {
  tweens.SetBodyHooks({[](Object& b) { return static_cast<BodyComponent&>(b).position; },
                       [](Object& b, const Vec3& p) {
                         auto& body = static_cast<BodyComponent&>(b);
                         body.position = p;
                         ++body.moves;
                       }});
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    SceneObject* o = world.CreateObject("dasher");
    auto* body = o->AddComponent<BodyComponent>();
    float v = 0;
    int setterCalls = 0, completes = 0, bodyMoves = 0;
    // The setter reads the body: it must never run once the body is gone.
    auto set = [&, body](float x) {
      v = x;
      bodyMoves = body->moves;
      ++setterCalls;
    };
    Tween value = tweens.To([&] { return v; }, set, 1.0f, 1.0f).SetTarget(body).OnComplete([&] { ++completes; });
    Tween dash = tweens.MoveBody(*body, Vec3(0, 0, 5), 1).OnComplete([&] { ++completes; });
    world.Step(0.1);
    // One more call is expected: Destroy takes effect at the end of the frame, so the next step
    // still updates the tween with a live body. The kills that follow must add none, even when
    // asked to complete.
    const int setterBefore = setterCalls;
    world.Destroy(o);
    world.Step(0.1);  // both update before the end of the frame that frees the body
    value.Kill(complete);
    dash.Kill(complete);
    EXPECT_FALSE(value.IsActive());
    EXPECT_FALSE(dash.IsActive());
    EXPECT_EQ(completes, 0) << "a tween of a dead target never completes";
    EXPECT_EQ(setterCalls, setterBefore + 1);
    world.Step(0.1);
    EXPECT_EQ(tweens.activeCount(), 0u);
  }
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {

struct LoopBoundaryCase {
  const char* name;
  double step;        // real seconds a frame
  int framesPerLoop;  // frames whose steps add up to one loop
};

// The frames' steps are rounded, so their sum can fall a hair short of the loop: the loop
// still ends on the frame that reaches it, not a frame late.
TEST(TweenLoopTest, ALoopEndsOnTheFrameWhoseStepsAddUpToIt) {
  const LoopBoundaryCase cases[] = {
      {"50 fps, 1 s", 1.0 / 50, 50}, {"0.1 s, 0.3 s", 0.1, 3}, {"0.2 s, 0.6 s", 0.2, 3}, {"60 fps, 0.5 s", 1.0 / 60, 30}};
  constexpr int kLoops = 3;
  for (const LoopBoundaryCase& c : cases) {
    for (bool sequence : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (sequence ? ", a sequence" : ", a tween"));
      World world;
      // Keeps physics out of the way: the longest run is 3 s, so no physics step comes due.
      world.clock().physicsStep = 1000;
      TweenSystem& ts = Tweens(world);
      // Narrowing to float can make the loop slightly longer than its frames. Three steps of 0.1 s
      // add up to 0.30000000000000004, but 0.3 as a float is about 0.300000012, so a strict
      // comparison would end the loop one frame late.
      const auto loop = static_cast<float>(c.step * c.framesPerLoop);
      float v = 0;
      int loopEnds = 0, completes = 0;
      // Generic because a tween and a sequence have different handle types. The handle is passed
      // by value; the settings still reach the tween it refers to.
      auto counted = [&](auto handle) {
        handle.SetEase(Ease::Linear).SetLoops(kLoops).OnStepComplete([&] { ++loopEnds; }).OnComplete([&] { ++completes; });
      };
      Tween t = ts.To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, loop);
      if (sequence)
        counted(ts.NewSequence().Append(t));
      else
        counted(t);
      for (int frame = 1; frame <= kLoops * c.framesPerLoop; ++frame) {
        world.Step(c.step);
        // Whole-number division gives the loops that should have ended: with 50 frames a loop,
        // frame 49 gives 0 and frame 50 gives 1.
        const int ended = frame / c.framesPerLoop;
        // An ASSERT, so the run stops at the first wrong frame instead of repeating the error for
        // the frames after it.
        ASSERT_EQ(loopEnds, std::min(ended, kLoops)) << "after frame " << frame;
        ASSERT_EQ(completes, frame == kLoops * c.framesPerLoop ? 1 : 0) << "after frame " << frame;
      }
      EXPECT_EQ(v, 1.0f);
    }
  }
}

}  // namespace
}  // namespace rd

/*
 * Tests timelines that place tweens, delays and gaps one after another or at chosen times and
 * drive them as a unit. Tests build a sequence, step a World to chosen game times and compare the
 * tweened values and callback counts with hand-worked figures. Appending or inserting hands a
 * tween to the sequence: it then plays on that timeline, repeats with its loops and ends when it
 * ends, though its handle can still be queried. Plain values are tweened through references to
 * test variables, so those must live through every step.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tween/tween_system.h"
#include "advance.h"

namespace rd {
namespace {

using tween_test::Advance;

class SequenceTest : public ::testing::Test {
 protected:
  // Frames of `step` until game time reaches `time`.
  void RunTo(double time, double step = 0.02) {
    while (world.clock().gameTime < time - 1e-7) world.Step(step);
  }
  // The lambdas keep a reference to v, so v has to outlive the running tween. Linear easing keeps
  // expected values simple: half the duration is half the way.
  Tween FloatTween(float& v, float end, float duration) {
    return tweens.To([&v] { return v; }, [&v](float x) { v = x; }, end, duration).SetEase(Ease::Linear);
  }

  World world;
  TweenSystem& tweens = Tweens(world);
};

// Walk 4 s to the far point, stand 1 s, turn 1 s, walk 4 s back, stand 1 s, turn 1 s, forever,
// on the physics step.
TEST_F(SequenceTest, PatrolCycleKeepsItsTimingOverManyLoops) {
  Transform& enemy = world.CreateObject("enemy")->transform();
  const Vec3 home(0, 0, 0), far(4, 0, 0);
  enemy.SetRotation(LookRotation(far - home));
  bool walking = false;
  auto leg = [&](Vec3 to) {
    return tweens.Move(enemy, to, 4)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { walking = true; })
        .OnComplete([&] { walking = false; });
  };
  // The delay is the stand: it lies inside the tween's slot, making each turn take 2 s and a cycle
  // 4 + 2 + 4 + 2 = 12 s.
  auto turn = [&](Vec3 at) { return tweens.LookAt(enemy, at, 1).SetEase(Ease::Linear).SetDelay(1); };
  Sequence patrol = tweens.NewSequence().SetUpdate(UpdateOn::Physics).SetLoops(-1);
  patrol.Append(leg(far)).Append(turn(home)).Append(leg(home)).Append(turn(far));
  EXPECT_FLOAT_EQ(patrol.Duration(), 12);

  // Rows must be in rising time, as the clock only goes forward. Times past 12 s wrap round: 31.0
  // is 7 s into the third cycle, so 1 s into the walk back, at x = 3.
  const struct {
    double time;
    float x;
    float facing;  // forward.x: +1 towards the far point, -1 back home, 0 halfway through a turn
    bool walking;
  } rows[] = {
      {1.0, 1, +1, true},  {3.0, 3, +1, true},  {4.5, 4, +1, false}, {5.5, 4, 0, false},
      {6.5, 3.5, -1, true}, {9.0, 1, -1, true}, {10.5, 0, -1, false}, {11.5, 0, 0, false},
      {13.0, 1, +1, true}, {27.0, 3, +1, true}, {31.0, 3, -1, true}, {35.5, 0, 0, false},
      {36.5, 0.5f, +1, true}, {122.0, 2, +1, true},
  };
  for (const auto& row : rows) {
    RunTo(row.time);
    SCOPED_TRACE(row.time);
    EXPECT_NEAR(enemy.position().x, row.x, 1e-3f);
    EXPECT_NEAR(enemy.position().z, 0, 1e-4f);
    EXPECT_NEAR(enemy.forward().x, row.facing, 1e-3f);
    EXPECT_NEAR(enemy.forward().y, 0, 1e-4f) << "turns stay upright";
    EXPECT_EQ(walking, row.walking);
  }
  EXPECT_TRUE(patrol.IsActive());
}

// Rest, move out, rest, move back, forever, on the frame step in game time: slow motion
// stretches it.
TEST_F(SequenceTest, TrapMovementRestsBeforeEachMoveInsideItsSlots) {
  Transform& blade = world.CreateObject("blade")->transform();
  const Vec3 start(0, 0, 0), target(3, 0, 0);
  Sequence moving = tweens.NewSequence().SetLoops(-1).SetEase(Ease::Linear);
  moving.Append(tweens.Move(blade, target, 3).SetEase(Ease::Linear).SetDelay(1));
  moving.Append(tweens.Move(blade, start, 3).SetEase(Ease::Linear).SetDelay(1));
  world.clock().timeScale = 0.5f;
  // Each slot is 1 s of rest and 3 s of movement, so a cycle takes 8 s: at 6.0 the blade is 1 s
  // into its return, at x = 2, and 40.5 falls in a rest after five cycles.
  const struct {
    double gameTime;
    float x;
  } rows[] = {{0.5, 0}, {1.0, 0}, {2.5, 1.5f}, {4.5, 3}, {6.0, 2}, {8.5, 0}, {10.0, 1}, {40.5, 0}};
  for (const auto& row : rows) {
    RunTo(row.gameTime, 1.0 / 30);
    SCOPED_TRACE(row.gameTime);
    EXPECT_NEAR(blade.position().x, row.x, 0.02f);
  }
  EXPECT_NEAR(world.clock().realTime, 2 * world.clock().gameTime, 1e-3);
}

TEST_F(SequenceTest, IntervalsInsertsAndDelaysPlaceTheSlots) {
  std::vector<std::pair<char, double>> starts;
  auto mark = [&](char c) { return [&starts, c, this] { starts.emplace_back(c, world.clock().gameTime); }; };
  float a = 0, b = 0, c = 0;
  int completes = 0;
  Sequence s = tweens.NewSequence().OnComplete([&] { ++completes; });
  s.Append(FloatTween(a, 1, 1).OnStart(mark('a')));                // [0, 1]
  s.AppendInterval(0.5f);                                          // timeline 1.5
  s.Append(FloatTween(b, 1, 1).SetDelay(0.25f).OnStart(mark('b')));  // [1.5, 2.75], moves from 1.75
  s.Insert(0.5f, FloatTween(c, 1, 2).OnStart(mark('c')));          // [0.5, 2.5]
  s.PrependInterval(1);                                            // all one second later
  // The last appended slot ends at 1.5 + 0.25 + 1 = 2.75, later than the insert's 2.5, and the
  // prepended second makes it 3.75.
  EXPECT_FLOAT_EQ(s.Duration(), 3.75f);

  RunTo(4, 0.01);
  ASSERT_EQ(starts.size(), 3u);
  // OnStart waits for the delay, so b reports 1 + 1.75 = 2.75 and not the start of its slot at
  // 2.5. The tolerance allows one 0.01 s step.
  const std::pair<char, double> expected[] = {{'a', 1.0}, {'c', 1.5}, {'b', 2.75}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(starts[i].first, expected[i].first);
    EXPECT_NEAR(starts[i].second, expected[i].second, 0.011) << starts[i].first;
  }
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(s.IsComplete());
}

TEST_F(SequenceTest, FiniteLoopsReplayChildrenFromTheirFirstStartValues) {
  float a = 0, b = 0;
  int seqSteps = 0, seqCompletes = 0, aCompletes = 0, aStarts = 0;
  Tween ta = FloatTween(a, 1, 1).OnStart([&] { ++aStarts; }).OnComplete([&] { ++aCompletes; });
  Sequence s = tweens.NewSequence()
                   .SetLoops(2)
                   .Append(ta)
                   .Append(FloatTween(b, 1, 1))
                   .OnStepComplete([&] { ++seqSteps; })
                   .OnComplete([&] { ++seqCompletes; });
  RunTo(2.1, 0.05);
  EXPECT_EQ(seqSteps, 1);
  EXPECT_EQ(aCompletes, 1);
  a = 100;  // moved by someone else between loops
  RunTo(2.5, 0.05);
  // Had the start been read again, halfway from 100 to 1 would give 50.5.
  EXPECT_NEAR(a, 0.5f, 1e-4f) << "the second loop replays from the value read in the first";
  EXPECT_TRUE(ta.IsActive()) << "a child lives as long as its sequence";
  RunTo(4.5, 0.05);
  EXPECT_EQ(seqSteps, 2);
  EXPECT_EQ(seqCompletes, 1);
  EXPECT_EQ(aCompletes, 2);
  // The start callback fires once over both loops, whereas the completion callback fires once a
  // loop.
  EXPECT_EQ(aStarts, 1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(ta.IsActive());
  EXPECT_TRUE(ta.IsComplete());
}

TEST_F(SequenceTest, NestedSequencesRunOnTheOuterTimeline) {
  float a = 0, b = 0, c = 0;
  Sequence inner = tweens.NewSequence().Append(FloatTween(a, 1, 1)).Append(FloatTween(b, 1, 1));
  Sequence outer = tweens.NewSequence().Append(inner).Append(FloatTween(c, 1, 1)).SetLoops(2);
  RunTo(2.5, 0.05);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_NEAR(c, 0.5f, 1e-4f);
  // The outer timeline is 3 s long, so 3.5 is half a second into its second loop and a is replayed
  // from 0.
  RunTo(3.5, 0.05);
  EXPECT_NEAR(a, 0.5f, 1e-4f);
  RunTo(6.5, 0.05);
  EXPECT_FALSE(outer.IsActive());
  EXPECT_EQ(c, 1.0f);
}

TEST_F(SequenceTest, KillingASequenceEndsItsChildren) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    World w;
    TweenSystem& ts = Tweens(w);
    float a = 0, b = 0;
    int childCompletes = 0, seqCompletes = 0, bStarts = 0;
    Tween ta = ts.To([&] { return a; }, [&](float x) { a = x; }, 1.0f, 1.0f)
                   .SetEase(Ease::Linear)
                   .OnComplete([&] { ++childCompletes; });
    Tween tb = ts.To([&] { return b; }, [&](float x) { b = x; }, 1.0f, 1.0f)
                   .OnStart([&] { ++bStarts; })
                   .OnComplete([&] { ++childCompletes; });
    Sequence s = ts.NewSequence().Append(ta).Append(tb).SetLoops(-1).OnComplete([&] { ++seqCompletes; });
    Advance(w, 0.5);
    s.Kill(complete);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    EXPECT_EQ(tb.IsComplete(), complete);
    // Completing takes even an endless sequence to the end of one pass: b, which had not begun,
    // still starts, reaches 1 and completes.
    if (complete) {
      EXPECT_EQ(a, 1.0f);
      EXPECT_EQ(b, 1.0f);
      EXPECT_EQ(childCompletes, 2);
      EXPECT_EQ(seqCompletes, 1);
      EXPECT_EQ(bStarts, 1);
    } else {
      EXPECT_NEAR(a, 0.5f, 1e-4f);
      EXPECT_EQ(b, 0);
      EXPECT_EQ(childCompletes + seqCompletes + bStarts, 0);
    }
    Advance(w, 1);
    EXPECT_EQ(ts.activeCount(), 0u);
  }
}

TEST_F(SequenceTest, AChildMayKillItsRunningSequence) {
  float a = 0, b = 0;
  // Declared first so the callback can capture it by reference; it is assigned before any step can
  // run the callback.
  Sequence s;
  Tween tb = FloatTween(b, 1, 1);
  s = tweens.NewSequence().Append(FloatTween(a, 1, 1).OnComplete([&] { s.Kill(); })).Append(tb);
  Advance(world, 0.75);
  // 0.75 + 0.3 = 1.05 s, so without the kill b would have moved to about 0.05.
  world.Step(0.3);  // the first child ends and the second would start in the same update
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(tb.IsActive());
}

TEST_F(SequenceTest, EmptySequencesIdleForeverOrEndAtOnce) {
  int steps = 0, completes = 0;
  Sequence endless = tweens.NewSequence().SetLoops(-1).OnStepComplete([&] { ++steps; });
  Sequence once = tweens.NewSequence().OnComplete([&] { ++completes; });
  RunTo(1);
  EXPECT_TRUE(endless.IsActive());
  // A pass of no length is not counted as a loop; otherwise an endless sequence would have no
  // bound on its passes in one update.
  EXPECT_EQ(steps, 0);
  EXPECT_TRUE(once.IsComplete());
  EXPECT_EQ(completes, 1);
}

}  // namespace
}  // namespace rd

/*
 * Tests the dash from choosing a target to its end: nearest-target choice, tap and cooldown rules,
 * the distance and duration of constant-distance and homing dashes, marking of dashed targets,
 * death in mid-dash, and the line to the next target. A typical test creates its targets first and
 * the player after them, because the target list is gathered when the player is set up. It then
 * steps past the first cooldown, starts a dash by a tap or a direct call, and steps frames until
 * the dash is over. Taps work only after SetDashActive(true); the direct calls here are made
 * without it.
 */
#include "player/dash_behaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/mesh_renderer.h"
#include "player/connection_line.h"
#include "tests/player/combat_fixture.h"

namespace rd {
namespace {

// Frames of a quarter second: a dash of 5 units at 20 units per second takes one of them and
// the cooldown of 1 s four, so every boundary falls exactly on a frame.
constexpr double kQuarter = 0.25;

// Moves its object steadily, each physics step.
class Mover : public Behaviour {
 public:
  // In units per second, since it is scaled by the physics step. Describe lists no fields, so it
  // is set directly and not through SetField.
  Vec3 velocity{0};
  template <class F>
  static void Describe(F&) {}
  void OnPhysicsStep() override {
    // Writes the transform itself, as the moved target has no Rigidbody.
    transform().SetPosition(transform().position() + velocity * world().clock().physicsStep);
  }
};

class DashTest : public test::CombatTest {
 protected:
  int begins = 0;
  int ends = 0;
  std::vector<Connection> counting;
  // Keeps the connections in the fixture, so counting goes on until the test ends. Call it once
  // for a dash and before the first one; a second call would count every signal twice.
  void Count(DashBehaviour* dash) {
    counting.push_back(dash->OnDashBegin.Subscribe([this] { ++begins; }));
    counting.push_back(dash->OnDashEnd.Subscribe([this] { ++ends; }));
  }
};

struct NearestCase {
  const char* name;
  std::vector<Vec3> targets;  // named "t0", "t1", ... in list order
  std::vector<int> dashed;    // indices marked dashed first
  int expected;               // -1: none
};

class NearestTargetTable : public DashTest, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(NearestTargetTable, PicksTheLiveTargetNearestBySquaredDistanceEarliestOnATie) {
  const NearestCase& c = GetParam();
  std::vector<SceneObject*> targets;
  for (size_t i = 0; i < c.targets.size(); ++i)
    targets.push_back(MakeTarget("t" + std::to_string(i), c.targets[i], 100, /*withHealth=*/false));
  // Marked before the player exists, so a dashed target has to be skipped from the very first
  // choice.
  for (int i : c.dashed) targets[static_cast<size_t>(i)]->GetComponent<DashTarget>()->SetIsDashed(true);
  // Created after the targets so that its setup finds them all.
  PlayerParts p = MakePlayer({0, 0, 0});

  // Starts as null so that the failing cases can check that a failed search leaves it null.
  DashTarget* nearest = nullptr;
  const bool found = p.dash->TryGetNearestTarget(nearest);
  if (c.expected < 0) {
    EXPECT_FALSE(found);
    EXPECT_EQ(nearest, nullptr);
  } else {
    ASSERT_TRUE(found);
    EXPECT_EQ(nearest->object().name(), "t" + std::to_string(c.expected));
  }
}

// HeightCounts compares 0 + 25 + 1 = 26 with 9, so index 1 wins, though on the ground plane index
// 0 would be nearer (1 against 9). In the tie all three squared distances are 9, and a later
// target must be strictly nearer to replace an earlier one. NoneLeft and NoTargets expect the
// search to fail, both with a spent list and with an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestTargetTable,
    ::testing::Values(NearestCase{"Nearest", {{0, 0, 6}, {0, 0, 2}, {4, 0, 0}}, {}, 1},
                      NearestCase{"TieGoesToTheEarlierInTheList", {{3, 0, 0}, {0, 0, 3}, {0, 3, 0}}, {}, 0},
                      NearestCase{"HeightCounts", {{0, 5, 1}, {0, 0, 3}}, {}, 1},
                      NearestCase{"DashedOnesAreSkipped", {{0, 0, 1}, {0, 0, 2}}, {0}, 1},
                      NearestCase{"NoneLeft", {{0, 0, 1}}, {0}, -1},
                      NearestCase{"NoTargets", {}, {}, -1}),
    [](const ::testing::TestParamInfo<NearestCase>& info) { return std::string(info.param.name); });

TEST_F(DashTest, SetupTurnsThePlayerToTheNearestTargetIncludingTilt) {
  MakeTarget("far", {10, 0, 0});
  MakeTarget("near", {0, 3, 4});
  PlayerParts p = MakePlayer({0, 0, 0});
  // The near target at (0, 3, 4) is 5 units away, so the unit direction is (0, 0.6, 0.8); the
  // height is kept and the player tilts upwards.
  EXPECT_TRUE(ApproxEqual(p.object->transform().forward(), Vec3(0, 0.6f, 0.8f)));
  MakeTarget("nearer", {-1, 0, 0});  // activated later: not in the list until the next Setup
  p.dash->Setup();
  EXPECT_TRUE(ApproxEqual(p.object->transform().forward(), Vec3(-1, 0, 0)));
  EXPECT_EQ(p.dash->targets().size(), 3u);
}

TEST_F(DashTest, TapsDuringADashAndInsideTheCooldownAreIgnoredOneExactlyAtItsEndIsAccepted) {
  MakeTarget("a", {0, 0, 40});  // with a Health: a dash that reaches it leaves it a target
  PlayerParts p = MakePlayer({0, 0, 0});
  Count(p.dash);
  p.dash->SetDashActive(true);
  Frames(4, kQuarter);  // the first cooldown runs from game time 0
  Tap(kQuarter);
  ASSERT_EQ(begins, 1);
  while (p.dash->onDash()) Tap(kQuarter);  // taps while dashing
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  // From this stamp the loop below taps at end + 0.25, 0.5 and 0.75, then stops because the next
  // frame would reach end + 1.0. That frame is left for the tap that must be accepted.
  const double end = p.dash->lastDashTime();
  while (world.clock().gameTime + kQuarter < end + 1.0) Tap(kQuarter);  // inside the cooldown
  EXPECT_EQ(begins, 1);
  Tap(kQuarter);  // this frame's game time is exactly the end + _dashCooldown
  // An exact comparison is possible because all times here are multiples of a quarter.
  EXPECT_DOUBLE_EQ(world.clock().gameTime, end + 1.0);
  EXPECT_EQ(begins, 2);
}

TEST_F(DashTest, TapsDoNothingWhileDashingIsSwitchedOffOrNothingIsLeft) {
  SceneObject* a = MakeTarget("a", {0, 0, 40}, 100, false);
  PlayerParts p = MakePlayer({0, 0, 0});
  Count(p.dash);
  // Waits out the cooldown so that it cannot be the reason why the next tap is refused; only the
  // inactive switch remains.
  Frames(4, kQuarter);
  Tap(kQuarter);
  EXPECT_EQ(begins, 0);
  // Takes away the only target before dashing is switched on, so the second tap fails for lack of
  // a target and not because of the switch.
  a->GetComponent<DashTarget>()->SetIsDashed(true);
  p.dash->SetDashActive(true);
  Tap(kQuarter);
  EXPECT_EQ(begins, 0);
  EXPECT_FALSE(p.line->activeSelf());  // the connection line hides with no target left
}

struct DistanceCase {
  const char* name;
  Vec3 target;
};

class ConstantDistanceTable : public DashTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(ConstantDistanceTable, EveryConstantDistanceDashCoversTheDashDistance) {
  MakeTarget("t", GetParam().target, 100, false);
  // Starts away from the origin, so a direction wrongly taken from the target's position alone
  // would show up in the end point.
  PlayerParts p = MakePlayer({1, 0, 1});
  Frames(4, kQuarter);
  p.dash->DashToNearestTarget();
  // The dash takes 5 / 20 = 0.25 s; 20 frames give it 0.4 s.
  Frames(20);
  ASSERT_FALSE(p.dash->onDash());
  // The body's last move may reach the transform only with the next physics steps.
  Frames(3);
  const Vec3 expected = Vec3(1, 0, 1) + glm::normalize(GetParam().target - Vec3(1, 0, 1)) * 5.0f;
  EXPECT_NEAR(glm::distance(p.object->transform().position(), expected), 0, 1e-4);
  EXPECT_TRUE(p.rb->isKinematic());
}

// From (1, 0, 1) the first case ends at (1, 0, 6), three units past its target. The second goes 5
// of about 12.7 units. In the third the way is (0, 4, 3), exactly 5 long, so the dash ends on the
// target itself.
INSTANTIATE_TEST_SUITE_P(Cases, ConstantDistanceTable,
                         ::testing::Values(DistanceCase{"NearerTargetIsOvershot", {1, 0, 3}},
                                           DistanceCase{"FartherTargetIsFallenShortOf", {10, 0, 10}},
                                           DistanceCase{"TargetAboveTiltsTheDash", {1, 4, 4}}),
                         [](const ::testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

TEST_F(DashTest, AHomingDashEndsOnTheMovingTargetsPositionWhenItCompletes) {
  SceneObject* t = MakeTarget("t", {0, 0, 6}, 100, false);
  t->AddComponent<Mover>()->velocity = {2, 0, 0};
  PlayerParts p = MakePlayer({0, 0, 0}, /*constantDistance=*/false, 5, /*speed=*/6);
  // 60 frames are 1.2 s, longer than the 1 s cooldown; the target has moved about 2.4 units along
  // x by then.
  Frames(60);
  Vec3 targetAtEnd{0}, playerAtEnd{-1};
  Connection c = p.dash->OnDashEnd.Subscribe([&] {
    // Both positions are read inside the signal because the target keeps moving afterwards, while
    // the player stays where the dash left it.
    targetAtEnd = t->transform().position();
    playerAtEnd = p.object->transform().position();
  });
  p.dash->DashToNearestTarget();
  Frames(80);
  // Also fails if the signal never came, since z would still be 0.
  ASSERT_EQ(targetAtEnd.z, 6);
  EXPECT_GT(targetAtEnd.x, 2.0f);  // it did move during the dash
  EXPECT_TRUE(ApproxEqual(playerAtEnd, targetAtEnd));
  EXPECT_NEAR(glm::distance(p.object->transform().position(), targetAtEnd), 0, 1e-4);
  EXPECT_TRUE(p.rb->isKinematic());
}

// A dash of 20 units at 4 per second runs for 5 s, long past the cooldown counted from the
// previous dash's end: only the running dash keeps a tap from starting another.
class TapMidDashTable : public DashTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TapMidDashTable, TapsWhileADashRunsStartNoSecondDashAndDoNotBendItsWay) {
  const bool constantDistance = GetParam();
  // Placed exactly one dash distance away, so that both modes take 20 / 4 = 5 s and finish at the
  // same point, and one set of checks serves both.
  SceneObject* far = MakeTarget("far", {0, 0, 20}, 100, false);
  PlayerParts p = MakePlayer({0, 0, 0}, constantDistance, /*distance=*/20, /*speed=*/4);
  Count(p.dash);
  int dashed = 0;
  Connection d = DashPlayerProvider::OnPlayerDashed.Subscribe([&] { ++dashed; });
  p.dash->SetDashActive(true);
  Frames(60);
  Tap();
  ASSERT_EQ(begins, 1);
  ASSERT_TRUE(p.dash->onDash());
  // Five seconds are about 250 frames of 0.02 s, which is why more than 200 taps are expected; the
  // limit of 400 ends the loop if the dash never does.
  int taps = 0;
  while (p.dash->onDash() && taps < 400) {
    Tap();
    ++taps;
  }
  EXPECT_GT(taps, 200) << "the dash ran over many tapped frames";
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(dashed, 1);
  EXPECT_EQ(ends, 1);
  // A second dash from half way would have run on past the target or started over.
  Frames(3);  // the body's last move lands with the next physics steps
  EXPECT_NEAR(glm::distance(p.object->transform().position(), Vec3(0, 0, 20)), 0, 1e-3);
  // The target has no Health, so finishing the dash is enough to mark it.
  EXPECT_TRUE(far->GetComponent<DashTarget>()->IsDashed());
}

INSTANTIATE_TEST_SUITE_P(Modes, TapMidDashTable, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ConstantDistance" : "Homing");
                         });

// A homing dash takes its target's distance over the dash speed, and signals its start once.
class HomingDurationTable : public DashTest, public ::testing::WithParamInterface<float> {};

TEST_P(HomingDurationTable, AHomingDashLastsItsDistanceOverTheSpeedAndRaisesItsBegin) {
  const float distance = GetParam();
  MakeTarget("t", {0, 0, distance}, 100, false);
  // The dash distance of 5 matches none of the tested distances, so a homing dash that used it for
  // its duration would fail: at 6 units per second the expected times are 0.5, 1 and 2 s.
  PlayerParts p = MakePlayer({0, 0, 0}, /*constantDistance=*/false, /*distance=*/5, /*speed=*/6);
  Count(p.dash);
  int dashed = 0;
  Connection d = DashPlayerProvider::OnPlayerDashed.Subscribe([&] { ++dashed; });
  Frames(60);
  const double start = world.clock().gameTime;
  p.dash->DashToNearestTarget();
  // Checked before any frame is stepped: the signal is raised within the call that starts the
  // dash.
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(dashed, 1) << "the provider hears the homing dash start";
  while (p.dash->onDash() && world.clock().gameTime < start + 10) Frames(1);
  ASSERT_EQ(ends, 1);
  // The dash can end only on a step, so it may miss the exact time by up to 0.02 s; the extra
  // 0.001 absorbs rounding.
  EXPECT_NEAR(p.dash->lastDashTime() - start, distance / 6, 0.021) << "one physics step of slack";
  EXPECT_EQ(begins, 1);
}

INSTANTIATE_TEST_SUITE_P(Distances, HomingDurationTable, ::testing::Values(3.0f, 6.0f, 12.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return "At" + std::to_string(static_cast<int>(info.param));
                         });

TEST_F(DashTest, AnEndedDashMarksOnlyATargetWithoutHealthAndOnlyWhenItWasDashedAt) {
  SceneObject* plain = MakeTarget("plain", {0, 0, 3}, 100, false);
  SceneObject* sturdy = MakeTarget("sturdy", {0, 0, -3}, 100, true);
  PlayerParts p = MakePlayer({0, 0, 0});
  Frames(4, kQuarter);

  // Through the provider: no target, nothing marked.
  p.provider->DashToPosition(plain->transform());
  Frames(20);
  EXPECT_FALSE(plain->GetComponent<DashTarget>()->IsDashed());

  // Back to the start, so the second dash covers the same way and differs only in being given the
  // DashTarget.
  p.object->transform().SetPosition({0, 0, 0});
  Frames(60);
  p.dash->DashToPosition(plain->transform(), plain->GetComponent<DashTarget>());
  Frames(20);
  EXPECT_TRUE(plain->GetComponent<DashTarget>()->IsDashed());

  Frames(60);
  p.dash->DashToPosition(sturdy->transform(), sturdy->GetComponent<DashTarget>());
  Frames(20);
  EXPECT_FALSE(sturdy->GetComponent<DashTarget>()->IsDashed());  // only its death marks it
  // The full 100 hit points, so this hit kills, and the mark follows at once without another dash.
  sturdy->GetComponent<Health>()->ApplyDamage(100);
  EXPECT_TRUE(sturdy->GetComponent<DashTarget>()->IsDashed());
}

TEST_F(DashTest, ThePlayersDeathStopsTheDashWhereTheBodyIsAfterDiedAndTheSignal) {
  MakeTarget("t", {0, 0, 30}, 100, false);
  PlayerParts p = MakePlayer({0, 0, 0}, true, /*distance=*/20, /*speed=*/4);
  Frames(4, kQuarter);
  int dashed = 0;
  Connection d = DashPlayerProvider::OnPlayerDashed.Subscribe([&] { ++dashed; });
  p.dash->DashToNearestTarget();
  EXPECT_EQ(dashed, 1);
  // Half a second at 4 units per second puts the player about 2 units into a 20-unit dash, clear
  // of both ends.
  Frames(25);
  ASSERT_TRUE(p.dash->onDash());

  // Snapshots the player at the moment of the signal, which fixes the order: the log entry comes
  // first, while the switch to kinematic and the disabling of the collider and the dash come after
  // the subscribers have run.
  std::vector<std::string> atSignal;
  Connection c = DashPlayerProvider::OnPlayerDied.Subscribe([&] {
    atSignal.push_back(log.info.empty() ? "" : log.info.back());
    atSignal.push_back(p.rb->isKinematic() ? "kinematic" : "dynamic");
    atSignal.push_back(p.collider->enabled() ? "collider on" : "collider off");
    atSignal.push_back(p.dash->enabled() ? "dash on" : "dash off");
  });
  p.health->ApplyDamage(100);
  EXPECT_EQ(atSignal, (std::vector<std::string>{"[Died]", "dynamic", "collider on", "dash on"}));
  // No frame has passed since the damage, so the whole shutdown has to be finished when
  // ApplyDamage returns.
  EXPECT_TRUE(p.rb->isKinematic());
  EXPECT_FALSE(p.collider->enabled());
  EXPECT_FALSE(p.dash->enabled());
  EXPECT_FALSE(p.connection->enabled());
  EXPECT_TRUE(p.died->isPlaying());

  Frames(1);
  // Read after one frame, so that a move already given to the body has landed. In the 60 frames
  // that follow, a dash still running would cover another 4.8 units.
  const Vec3 stopped = p.object->transform().position();
  EXPECT_GT(stopped.z, 1.0f);
  EXPECT_LT(stopped.z, 19.0f);
  Frames(60);
  EXPECT_TRUE(ApproxEqual(p.object->transform().position(), stopped));
  EXPECT_TRUE(p.dash->onDash());  // the dash never ends
}

TEST_F(DashTest, TheLinePointsAtTheNearestTargetEndingShortOfIt) {
  MakeTarget("t", {0, 0, 5}, 100, false);
  PlayerParts p = MakePlayer({0, 0, 0});
  Frames(1);
  ASSERT_TRUE(p.line->activeSelf());
  // The target stands at z = 5 and the arrow at 4.2, so the line stops 0.8 short; it also runs
  // 0.02 above the ground. The arrow sits on the line's second point.
  EXPECT_TRUE(ApproxEqual(p.arrow->transform().position(), Vec3(0, 0.02f, 4.2f)));
  EXPECT_TRUE(ApproxEqual(p.arrow->transform().forward(), Vec3(0, 0, 1)));
  const LineRenderer& line = *p.line->GetComponent<LineRenderer>();
  ASSERT_EQ(line.positionCount(), 2);
  EXPECT_TRUE(ApproxEqual(line.GetPosition(0), Vec3(0, 0.02f, 0)));
  EXPECT_TRUE(ApproxEqual(line.GetPosition(1), Vec3(0, 0.02f, 4.2f)));
  p.provider->DisableLines();
  EXPECT_FALSE(p.line->activeSelf());
  // A frame is stepped to make sure that the per-frame update does not bring a disabled line back.
  Frames(1);
  EXPECT_FALSE(p.line->activeSelf());
  p.provider->EnableLines();
  // Visible again at once, without waiting for a frame.
  EXPECT_TRUE(p.line->activeSelf());
}

TEST_F(DashTest, TheLineGreysOutWhileItsTargetLiesBeyondTheDashsReach) {
  struct Case {
    const char* name;
    float distance;  // of the target; the dash covers 5, the player's and the target's reach add 1
    bool constantDistance;
    bool reachable;
  };
  const Case cases[] = {
      {"WellInReach", 3, true, true},
      {"JustInReach", 5.9f, true, true},
      {"JustOutOfReach", 6.1f, true, false},
      {"FarOut", 12, true, false},
      {"AHomingDashReachesAnyDistance", 12, false, true},
  };
  // With a dash of 5 and an added reach of 1 the limit is 6, which 5.9 and 6.1 test from both
  // sides. The homing case stands at 12, like FarOut, and differs only in the mode.
  for (const Case& c : cases) {
    SceneObject* target = MakeTarget("t", {0, 0, c.distance}, 100, false);
    PlayerParts p = MakePlayer({0, 0, 0}, c.constantDistance);
    // The arrow head's renderer, greyed with the line.
    MeshRenderer* head = p.arrow->AddComponent<MeshRenderer>();
    const LineRenderer& line = *p.line->GetComponent<LineRenderer>();
    // Taken before the first frame, while the line still has its normal colour, as the reference
    // for the later comparisons.
    const Color lit = line.color;
    Frames(1);
    ASSERT_TRUE(p.line->activeSelf()) << c.name;
    const ConnectionLine& connection = *p.line->GetComponent<ConnectionLine>();
    EXPECT_EQ(connection.reachable(), c.reachable) << c.name;
    EXPECT_EQ(line.color == lit, c.reachable) << c.name;
    EXPECT_EQ(head->hasColorOverride(), !c.reachable) << c.name;
    // The player is put 4 units from the target, inside the limit of 6: at z = 2.1 for the target
    // at 6.1 and at z = 8 for the one at 12.
    if (!c.reachable) {
      // The player comes nearer: the line lights up again.
      p.rb->set_position({0, 0, c.distance - 4});
      Frames(1);
      EXPECT_TRUE(connection.reachable()) << c.name;
      EXPECT_EQ(line.color, lit) << c.name;
      EXPECT_FALSE(head->hasColorOverride()) << c.name;
    }
    // Each case needs the world to itself: the first target, at z = 3, would otherwise remain the
    // nearest one for all later players.
    world.Destroy(target);
    world.Destroy(p.object);
    Frames(1);
  }
}

}  // namespace
}  // namespace rd

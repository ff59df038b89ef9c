// Patrols and the chase: the walking cycle and its "OnWalk", the turning cycle, what a
// death stops, the chase radius and speed, and the deaths that end a chase for good.

#include <gtest/gtest.h>

#include <algorithm>

#include "enemies/aggro_behaviour.h"
#include "enemies/enemy.h"
#include "enemies/patrol_behaviour.h"
#include "enemies/patrol_rotate_behaviour.h"
#include "platform/anim/animator.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "player/health.h"
#include "player/player.h"

namespace rd {
namespace {

// Fifty of these frames make one second, which the loops of 50 steps below rely on.
constexpr double kFrame = 0.02;

class PatrolTest : public ::testing::Test {
 protected:
  PatrolTest() {
    TypeRegistry::Global().Register<PatrolRotateBehaviour>("PatrolRotateBehaviour");
    TypeRegistry::Global().Register<PatrolBehaviour>("PatrolBehaviour");
  }
  // Takes a time on the game clock counted from the creation of the world, not a duration, so a
  // time already reached runs no frame. The 1e-9 keeps the rounding of many added 0.02 steps from
  // causing one frame too many.
  void Until(double seconds) {
    while (world.clock().gameTime < seconds - 1e-9) world.Step(kFrame);
  }
  SceneObject* Point(Vec3 at) {
    SceneObject* p = world.CreateObject("Point");
    p->transform().SetLocalPosition(at);
    return p;
  }
  // An enemy at the origin with its Health and an animation controller on a child.
  SceneObject* Enemy() {
    // Left inactive on return: the caller adds its behaviour, fills in the fields and only then
    // activates the object. The health and animator members are overwritten by each call, so they
    // belong to the latest enemy when a test builds several.
    SceneObject* e = world.CreateObject("Enemy");
    e->SetActive(false);
    health = e->AddComponent<Health>();
    animator = world.CreateObject("Rig", e)->AddComponent<Animator>();
    return e;
  }
  PatrolBehaviour* Walker() {
    SceneObject* e = Enemy();
    auto* patrol = e->AddComponent<PatrolBehaviour>();
    patrol->_animator = animator;
    // The end point is 4 units from the start, so a leg takes 4 s at the one unit per second that
    // the expected positions below show.
    patrol->_pointToMove = &Point({4, 0, 0})->transform();
    e->SetActive(true);
    return patrol;
  }
  // Degrees between the enemy's forward and the direction to `point`.
  static float Facing(const SceneObject& o, Vec3 point) {
    // Needs a point other than the enemy's own position, because the difference would otherwise be
    // a zero vector with no direction.
    return AngleBetween(o.transform().forward(), point - o.transform().position());
  }
  bool Walking() const { return animator->GetBool(PatrolBehaviour::OnWalk); }

  World world;
  Health* health = nullptr;
  Animator* animator = nullptr;
};

TEST_F(PatrolTest, ACycleOfTwelveSecondsWithTheWalkAnimationOnlyOnTheLegs) {
  PatrolBehaviour* patrol = Walker();
  SceneObject& e = patrol->object();
  // Four seconds out, two of rest, four back and two of rest make 12.
  EXPECT_FLOAT_EQ(patrol->circleTime(), 12);
  const struct {
    double at;
    float x;
    bool walking;
    // A point in the world to look towards, not a direction. While resting at the start the row
    // uses {-4, 0, 0}, which lies beyond the start on the line of the walk back, since the start
    // itself gives no direction there.
    Vec3 facing;
  } expected[] = {
      {0.1, 0.1f, true, {4, 0, 0}},   {2, 2, true, {4, 0, 0}},       {3.9, 3.9f, true, {4, 0, 0}},
      {4.5, 4, false, {4, 0, 0}},     {6.05, 3.95f, true, {0, 0, 0}},   {8, 2, true, {0, 0, 0}},
      {10.5, 0, false, {-4, 0, 0}},   {12.05, 0.05f, true, {4, 0, 0}},  {14, 2, true, {4, 0, 0}},
  };
  for (const auto& s : expected) {
    Until(s.at);
    EXPECT_NEAR(e.transform().position().x, s.x, 0.05f) << "at " << s.at;
    EXPECT_EQ(Walking(), s.walking) << "at " << s.at;
    // At 4.5 s the enemy can stand exactly on the point it faces, where no angle exists, so that
    // row checks only the position and the animation.
    if (s.facing != e.transform().position()) {
      EXPECT_LT(Facing(e, s.facing), 2) << "at " << s.at;
    }
  }
}

TEST_F(PatrolTest, ADeathMidLegLeavesTheWalkAnimationAsItWas) {
  PatrolBehaviour* patrol = Walker();
  // Half way through the first leg, at x = 2. The check at 6 s comes after the leg would have
  // ended at 4 s, so a patrol that was still alive would have carried the enemy on to x = 4.
  Until(2);
  health->ApplyDamage(100);
  Until(6);
  EXPECT_NEAR(patrol->transform().position().x, 2, 0.05f) << "the patrol stopped where it stood";
  EXPECT_TRUE(Walking()) << "the leg's completion never ran";
}

// The way back begins at 6 s from x = 4, so at 9 s the enemy has covered 3 units and stands at x =
// 1. The walk flag was raised when the leg began and is lowered by the leg's completion, which a
// stopped patrol does not reach.
TEST_F(PatrolTest, StopPatrollingMidLegLeavesTheWalkAnimationAsItWas) {
  PatrolBehaviour* patrol = Walker();
  Until(9);  // on the way back, a second from the start point
  patrol->StopPatrolling();
  Until(13);
  EXPECT_NEAR(patrol->transform().position().x, 1, 0.05f);
  EXPECT_TRUE(Walking());
}

class PatrolRotateTest : public PatrolTest {
 protected:
  PatrolRotateBehaviour* Turner(std::initializer_list<Vec3> points, float startDelay = 0) {
    SceneObject* e = Enemy();
    auto* turner = e->AddComponent<PatrolRotateBehaviour>();
    // The order of the list is the order of the indices, which decides the order of the turns.
    for (const Vec3& p : points) turner->lookAtTransforms.emplace_back(&Point(p)->transform());
    turner->_startDelay = startDelay;
    e->SetActive(true);
    return turner;
  }
};

TEST_F(PatrolRotateTest, ThreePointsTurnToOneTwoOneZeroAfterFacingZeroAtOnce) {
  const Vec3 p0{0, 0, 5}, p1{5, 0, 0}, p2{0, 0, -5};
  PatrolRotateBehaviour* turner = Turner({p0, p1, p2});
  // The indices run 0, 1, 2, 1, 0, which is four turns, and each takes a 1 s pause and a 1 s turn:
  // 4 * 2 = 8.
  EXPECT_FLOAT_EQ(turner->circleTime(), 8);
  const SceneObject& e = turner->object();
  Until(0.1);
  EXPECT_LT(Facing(e, p0), 1);
  // A 1 s pause before each 1 s turn: 1, 2, 1, 0, then 1 again.
  const struct {
    double at;
    Vec3 facing;
  } expected[] = {{0.9, p0}, {2.5, p1}, {4.5, p2}, {6.5, p1}, {8.5, p0}, {10.5, p1}, {12.5, p2}};
  for (const auto& s : expected) {
    Until(s.at);
    EXPECT_LT(Facing(e, s.facing), 2) << "at " << s.at;
  }
}

TEST_F(PatrolRotateTest, OnePointIsFacedForGoodAndNoPointsDoNothing) {
  PatrolRotateBehaviour* one = Turner({{5, 0, 0}});
  Until(3);
  EXPECT_LT(Facing(one->object(), {5, 0, 0}), 1);
  // This second enemy joins the same world at 3 s, so running on to 4 s gives it one second in
  // which it could have turned.
  PatrolRotateBehaviour* none = Turner({});
  Until(4);
  EXPECT_EQ(none->transform().rotation(), kIdentity);
}

TEST_F(PatrolRotateTest, ADeathDuringTheStartDelayCancelsTheScheduledStart) {
  // The first point is off to the side and would be faced as soon as the patrol starts, so a
  // rotation that is still the identity at 5 s shows that the start due at 2 s never happened.
  PatrolRotateBehaviour* turner = Turner({{5, 0, 0}, {0, 0, -5}}, 2);
  Until(1);
  health->ApplyDamage(100);
  Until(5);
  EXPECT_EQ(turner->transform().rotation(), kIdentity) << "a dead enemy never begins to turn";
  EXPECT_FALSE(turner->_sequence.IsActive());
}

TEST_F(PatrolRotateTest, ADeathWhileTurningStopsTheTurns) {
  PatrolRotateBehaviour* turner = Turner({{0, 0, 5}, {5, 0, 0}});
  // The first turn lasts from 1 to 2 s, so the death comes half way through it. The rotation is
  // read before another frame runs and compared exactly later, so even one further step of the
  // turn would fail the test.
  Until(1.5);
  health->ApplyDamage(100);
  const Quat stopped = turner->transform().rotation();
  Until(4);
  EXPECT_EQ(turner->transform().rotation(), stopped);
}

class AggroTest : public PatrolTest {
 protected:
  AggroTest() {
    TypeRegistry::Global().Register<AggroBehaviour>("AggroBehaviour");
    SceneObject* p = world.CreateObject("Player");
    // Well outside the chase radius of 3, so a new enemy at the origin does not begin a chase
    // until a test brings the player closer.
    p->transform().SetLocalPosition({0, 0, 10});
    player = p->AddComponent<Player>();
  }
  AggroBehaviour* Chaser(bool patrolling = false) {
    SceneObject* e = Enemy();
    // The qualified name is needed because the fixture's Enemy() method hides the class of the
    // same name.
    enemy = e->AddComponent<rd::Enemy>();
    if (patrolling) {
      patrol = e->AddComponent<PatrolBehaviour>();
      patrol->_animator = animator;
      // This patrol walks along negative x while the tests place the player along z, so the walk
      // and the chase pull in different directions.
      patrol->_pointToMove = &Point({-4, 0, 0})->transform();
    }
    indicator = world.CreateObject("Indicator", e);
    auto* aggro = e->AddComponent<AggroBehaviour>();
    aggro->_followIndicator = indicator;
    e->SetActive(true);
    return aggro;
  }
  void PlacePlayer(Vec3 at) { player->transform().SetLocalPosition(at); }
  float Gap(const AggroBehaviour* a) const {
    return glm::distance(a->transform().position(), player->transform().position());
  }
  Player* player = nullptr;
  rd::Enemy* enemy = nullptr;
  PatrolBehaviour* patrol = nullptr;
  SceneObject* indicator = nullptr;
};

TEST_F(AggroTest, ThePlayerExactlyAtTheRadiusStartsTheChase) {
  AggroBehaviour* aggro = Chaser();
  // No frame has run yet, so activating the enemy is what hides the indicator.
  EXPECT_FALSE(indicator->activeSelf());
  PlacePlayer({0, 0, 3.01f});
  Until(0.1);
  EXPECT_FALSE(aggro->_isFollowing);
  // The radius is 3 and the comparison includes it: 3.01 away starts nothing, while exactly 3
  // starts the chase within a single frame.
  PlacePlayer({0, 0, aggro->transform().position().z + 3});
  world.Step(kFrame);
  EXPECT_TRUE(aggro->_isFollowing);
  EXPECT_TRUE(indicator->activeSelf());
}

TEST_F(AggroTest, TheChaseClosesTwoUnitsPerSecondOfGameTimeAndSlowMotionSlowsIt) {
  AggroBehaviour* aggro = Chaser();
  PlacePlayer({0, 0, 3});
  world.Step(kFrame);
  // Measured after the frame in which the chase begins, so that frame does not count towards the
  // one second timed next.
  const float start = Gap(aggro);
  for (int i = 0; i < 50; ++i) world.Step(kFrame);  // one second
  EXPECT_NEAR(start - Gap(aggro), 2, 0.05f);
  EXPECT_GT(aggro->transform().forward().z, 0.99f) << "the enemy faces the player";
  // Fifty frames now give 50 * 0.02 * 0.25 = 0.25 s of game time, and at 2 units per second that
  // closes half a unit.
  world.clock().timeScale = 0.25f;
  const float slowed = Gap(aggro);
  for (int i = 0; i < 50; ++i) world.Step(kFrame);  // one second of real time
  EXPECT_NEAR(slowed - Gap(aggro), 0.5f, 0.05f);
  world.clock().timeScale = 1;
  // Roughly half a unit is left while a full second allows 2, so the last step must be cut short
  // at the player instead of passing it.
  for (int i = 0; i < 50; ++i) world.Step(kFrame);
  EXPECT_NEAR(Gap(aggro), 0, 1e-5) << "it stops on the player";
}

TEST_F(AggroTest, AChaseStopsTheWalkingPatrolForGood) {
  AggroBehaviour* aggro = Chaser(true);
  Until(1);
  ASSERT_TRUE(patrol->_sequence.IsActive());
  // Placed relative to the enemy because it has already walked about one unit along x. Two units
  // is inside the radius, so the next frame begins the chase.
  PlacePlayer(aggro->transform().position() + Vec3(0, 0, 2));
  world.Step(kFrame);
  EXPECT_FALSE(patrol->_sequence.IsActive());
}

TEST_F(AggroTest, AHealthDeathStopsThePatrolAndEndsTheChaseForGood) {
  // The launch kill: the only death a shipped enemy meets.
  const struct {
    const char* when;
    bool chasing;
  } cases[] = {{"while chasing", true}, {"before the player comes near", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    // The previous case leaves the player near the origin, where the next enemy appears, and the
    // chase would begin before the case is set up.
    PlacePlayer({0, 0, 10});
    AggroBehaviour* aggro = Chaser(true);
    // The clock keeps running between the cases and Until takes an absolute time, so the half
    // second is added to the present time.
    Until(world.clock().gameTime + 0.5);
    if (c.chasing) {
      PlacePlayer(aggro->transform().position() + Vec3(0, 0, 2));
      world.Step(kFrame);
      ASSERT_TRUE(aggro->_isFollowing);
    }
    health->ApplyDamage(100);
    // No frame runs between the damage and these checks, so the death must be handled within the
    // ApplyDamage call itself.
    EXPECT_FALSE(aggro->_isFollowing);
    EXPECT_FALSE(indicator->activeSelf());
    EXPECT_FALSE(patrol->_sequence.IsActive());
    PlacePlayer(aggro->transform().position() + Vec3(0, 0, 2));
    const Vec3 where = aggro->transform().position();
    for (int i = 0; i < 50; ++i) world.Step(kFrame);
    EXPECT_FALSE(aggro->_isFollowing) << "the player is in reach, but a dead ragdoll does not crawl";
    EXPECT_TRUE(aggro->chaseOver());
    EXPECT_EQ(aggro->transform().position(), where);
    // The world is shared by both cases, so this enemy is switched off before the next one is
    // created.
    aggro->object().SetActive(false);
  }
}

TEST_F(AggroTest, APlayerThatComesLaterInTheSceneIsFoundAndItsDeathIsHeard) {
  // A level's roots start one by one: an enemy before the player finds none at creation.
  player->object().SetActive(false);
  log::LogCapture log;
  AggroBehaviour* aggro = Chaser();
  EXPECT_FALSE(aggro->_player);
  for (int i = 0; i < 30; ++i) world.Step(kFrame);
  const auto missing = [&] {
    // Counts only the lines that mention _player, so an unrelated error would not upset the
    // result.
    return std::count_if(log.errors.begin(), log.errors.end(),
                         [](const std::string& e) { return e.find("_player") != std::string::npos; });
  };
  ASSERT_EQ(missing(), 1) << "one line while the player is missing, not one a frame";
  EXPECT_TRUE(log.ErrorContains("AggroBehaviour on 'Enemy': _player is not set"));

  PlacePlayer({0, 0, 2});
  player->object().SetActive(true);
  // One frame is enough both to find the player and to begin the chase, since the player is
  // already 2 units away, inside the radius.
  world.Step(kFrame);
  EXPECT_EQ(aggro->_player.get(), player);
  EXPECT_TRUE(aggro->_isFollowing);
  // Also proves that the death event was subscribed to when the player was found late, not only at
  // creation.
  player->OnDie.Raise();
  EXPECT_FALSE(aggro->_isFollowing);
  EXPECT_TRUE(aggro->chaseOver());
  EXPECT_EQ(missing(), 1);
}

TEST_F(AggroTest, ACharacterDeathEndsTheChaseForGood) {
  AggroBehaviour* aggro = Chaser();
  PlacePlayer({0, 0, 2});
  world.Step(kFrame);
  ASSERT_TRUE(aggro->_isFollowing);
  // Raises the character's own death event and leaves Health untouched, so this ending does not
  // depend on hit points.
  enemy->OnDie.Raise();
  EXPECT_FALSE(aggro->_isFollowing);
  EXPECT_FALSE(indicator->activeSelf());
  const Vec3 where = aggro->transform().position();
  // These 20 frames are 0.4 s, in which a chase still running would cover 0.8 units.
  for (int i = 0; i < 20; ++i) world.Step(kFrame);
  EXPECT_FALSE(aggro->_isFollowing) << "the player is still in reach, but a dead ragdoll does not crawl";
  EXPECT_EQ(aggro->transform().position(), where);
}

TEST_F(AggroTest, NothingChasesADeadPlayer) {
  AggroBehaviour* aggro = Chaser();
  Until(0.1);
  // The player dies before any chase has begun, so the chase is over without ever having started,
  // and coming within one unit afterwards changes nothing.
  player->OnDie.Raise();
  PlacePlayer({0, 0, 1});
  for (int i = 0; i < 20; ++i) world.Step(kFrame);
  EXPECT_FALSE(aggro->_isFollowing);
  EXPECT_TRUE(aggro->chaseOver());
}

}  // namespace
}  // namespace rd

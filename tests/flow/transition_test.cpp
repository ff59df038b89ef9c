// The sector transition as the play state runs it between two sectors of a level.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "enemies/enemy_provider.h"
#include "flow/game.h"
#include "flow/lose.h"
#include "flow/prepare.h"
#include "flow/win.h"
#include "platform/tween/tween_system.h"
#include "tests/flow/controller_fixture.h"

namespace rd {
namespace {

class TransitionTest : public test::ControllerTest {
 protected:
  void Play() {
    StartUp();
    RunFor(1);
    controller->StartGame();
    ASSERT_TRUE(CurrentIs<Game>());
  }

  // What the transition's subscribers see at each of its events, after the play state's own
  // handlers (which subscribed first, when play started).
  struct Seen {
    std::string event;
    uint64_t frame;
    float fadeAlpha;
    Vec3 player;
    LevelSector* currentSector;
    bool dashActive;
    bool turning;
    float damping;
    bool rotateImmediately;
  };
  void Record() {
    auto see = [this](const char* event) {
      DashBehaviour& dash = *Player().dashBehaviour();
      seen.push_back({event, world.clock().frame, fadeImage->color.a, Player().transform().position(),
                      &Sectors().CurrentSector(), dash.dashIsActive(), dash.rotateToTarget(),
                      virtualCamera->body.xDamping, rotate->_rotateImmediately});
    };
    connections.push_back(transporter->OnTransitionBegin.Subscribe([see] { see("begin"); }));
    connections.push_back(transporter->OnTransitionFadeIn.Subscribe([see] { see("fade-in"); }));
    connections.push_back(transporter->OnTransitionEnd.Subscribe([see] { see("end"); }));
  }

  std::vector<Seen> seen;
  std::vector<Connection> connections;
};

TEST_F(TransitionTest, TheScreenGoesBlackBeforeThePlayerIsMovedAndClearsAFrameBeforeTheEnd) {
  Play();
  Record();
  LevelSector* second = Sectors().levelSectors()[1].get();
  const Vec3 exit = Sectors().CurrentSector().sectorExit->transform().position();
  uint64_t clearedFrame = 0;  // the first frame that ends with the screen clear again
  ClearCurrentSector();
  while (seen.size() < 3 && world.clock().realTime < 20) {
    const bool black = fadeImage->color.a > 0;
    Frame();
    if (black && fadeImage->color.a == 0 && clearedFrame == 0) clearedFrame = world.clock().frame;
  }
  ASSERT_EQ(seen.size(), 3u);
  const Seen& begin = seen[0];
  const Seen& fadeIn = seen[1];
  const Seen& end = seen[2];
  EXPECT_EQ(begin.event, "begin");
  EXPECT_FALSE(begin.dashActive || begin.turning) << "dashing and turning go off at the begin";

  EXPECT_EQ(fadeIn.event, "fade-in");
  EXPECT_EQ(fadeIn.fadeAlpha, 1.0f) << "only once the screen is fully black";
  EXPECT_GT(glm::distance(fadeIn.player, Sectors().CurrentSector().startPoint->transform().position()), 1.0f)
      << "the player has not been moved yet";
  EXPECT_LT(glm::distance(fadeIn.player, begin.player), glm::distance(exit, begin.player) + 1e-3f)
      << "it has dashed towards the exit";
  EXPECT_EQ(fadeIn.currentSector, second) << "the new sector is already current";
  EXPECT_TRUE(fadeIn.rotateImmediately);
  EXPECT_EQ(fadeIn.damping, 0.0f) << "damping goes off while the screen is black";

  EXPECT_EQ(end.event, "end");
  EXPECT_EQ(end.frame, clearedFrame + 1) << "one frame after the screen has cleared";
  EXPECT_EQ(end.player, second->startPoint->transform().position());
  EXPECT_FALSE(rotate->_rotateImmediately) << "immediate turning ends before the end event";
  EXPECT_TRUE(Player().dashBehaviour()->dashIsActive()) << "dashing back on after the end";
  EXPECT_TRUE(Player().dashBehaviour()->rotateToTarget());
  EXPECT_EQ(virtualCamera->body.xDamping, 0.5f) << "damping back on after the end";
  EXPECT_EQ(fadeImage->color, Color::Black(0));
}

TEST_F(TransitionTest, AZeroStartDelayTurnsToTheExitAtOnce) {
  struct Case {
    float startDelay;
    bool turnAtOnce;
  };
  for (const Case c : {Case{0, true}, Case{0.2f, false}}) {
    SCOPED_TRACE(c.startDelay);
    if (!controller) Play();
    transporter->_startDelay = c.startDelay;
    const size_t before = Tweens(world).activeCount();
    ClearCurrentSector();
    EXPECT_EQ(Tweens(world).activeCount() > before, c.turnAtOnce);
    ASSERT_TRUE(RunUntil([&] { return !PlayerHealth().IsImmutable(); }));
  }
}

TEST_F(TransitionTest, AMissingFadeImageEndsTheTransitionAtTheFadeAndLeavesThePlayerImmune) {
  Play();
  Record();
  transporter->_fadeImage = nullptr;
  ClearCurrentSector();
  RunFor(4);
  ASSERT_EQ(seen.size(), 1u) << "only the begin event";
  EXPECT_TRUE(log.ErrorContains("_fadeImage is not set"));
  EXPECT_FALSE(rotate->_rotateImmediately) << "the failed transition leaves the camera as it was";
  EXPECT_FALSE(transporter->transitionRunning());
  EXPECT_TRUE(PlayerHealth().IsImmutable());
  EXPECT_TRUE(CurrentIs<Game>());
}

// A transition lives no longer than its attempt. Each case ends an attempt while a transition
// runs or is about to start, and goes on to the next attempt, which must begin on a clear
// screen with the camera's settings back and nothing of the old transition left to happen.
TEST_F(TransitionTest, ATransitionEndsWithItsAttempt) {
  struct Case {
    const char* what;
    // Ends the attempt (from play at sector 1 of a level of 3 sectors) and starts the next;
    // returns when it plays or waits on its start panel.
    std::function<void()> act;
  };
  const Case cases[] = {
      {"death in the frame of the sector's last kill, then continue",
       [this] {
         const Vec3 where = Player().transform().position();
         PlayerHealth().ApplyDamage(10);
         ClearCurrentSector();
         EXPECT_TRUE(seen.empty()) << "no transition for a dead player";
         EXPECT_FALSE(PlayerHealth().IsImmutable());
         RunFor(1.2);
         EXPECT_TRUE(CurrentIs<Lose>());
         EXPECT_EQ(Player().transform().position(), where) << "the dead player is not carried";
         controller->Continue();
       }},
      {"a kill that wins during the transition's dash, then next at once",
       [this] {
         ClearCurrentSector();
         ASSERT_TRUE(RunUntil([&] { return !PlayerHealth().IsImmutable(); }));  // on to sector 2
         ClearCurrentSector();
         ASSERT_TRUE(RunUntil([&] { return Player().dashBehaviour()->onDash(); })) << "no dash to the exit";
         KillTargets(Sectors().CurrentSector());  // the last sector, while the transition runs
         ASSERT_TRUE(RunUntil([&] { return CurrentIs<Win>(); }));
         controller->NextGame();
       }},
      {"death during the fade, then continue 1.2 s later",
       [this] {
         ClearCurrentSector();
         ASSERT_TRUE(RunUntil([&] { return fadeImage->color.a > 0.9f; }));
         // Without slow motion the fade would end within the lose delay.
         const float slowFactor = std::exchange(slowMotion->_slowFactor, 1.0f);
         PlayerHealth().SetImmutable(false);
         PlayerHealth().ApplyDamage(10);
         const Vec3 where = Player().transform().position();
         RunFor(1.2);
         EXPECT_EQ(Player().transform().position(), where) << "the dead player is not carried";
         EXPECT_EQ(seen.size(), 1u) << "only the begin event";
         slowMotion->_slowFactor = slowFactor;
         controller->Continue();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!controller) Play();
    seen.clear();
    Record();
    c.act();
    ASSERT_TRUE(RunUntil([&] { return !controller->switchUnderWay() && (CurrentIs<Game>() || CurrentIs<Prepare>()); }));
    EXPECT_EQ(fadeImage->color, Color::Black(0)) << "the next attempt begins on a clear screen";
    EXPECT_FALSE(rotate->_rotateImmediately) << "the camera's immediate turning is off again";
    EXPECT_FALSE(transporter->transitionRunning());
    const size_t events = seen.size();
    RunFor(3);
    EXPECT_EQ(seen.size(), events) << "no event of the old transition comes later";
    EXPECT_EQ(fadeImage->color, Color::Black(0));
    // The next attempt plays and carries its player as ever.
    if (CurrentIs<Prepare>()) controller->StartGame();
    ClearCurrentSector();
    ASSERT_TRUE(RunUntil([&] { return !PlayerHealth().IsImmutable(); }));
    EXPECT_EQ(Player().transform().position(), Sectors().CurrentSector().startPoint->transform().position());
    EXPECT_EQ(fadeImage->color, Color::Black(0));
    // Back to a fresh attempt at sector 1 for the next case.
    PlayerHealth().ApplyDamage(10);
    ASSERT_TRUE(RunUntil([&] { return CurrentIs<Lose>() && !controller->switchUnderWay(); }));
    controller->NextGame();
    ASSERT_TRUE(RunUntil([&] { return CurrentIs<Prepare>() && !controller->switchUnderWay(); }));
    controller->StartGame();
    connections.clear();
  }
}

// The player's death stops it where it is, also during the transition's dash to the exit: it
// is neither carried on by the dash nor put at the next sector's star
TEST_F(TransitionTest, APlayerWhoDiesDuringTheDashToTheExitStopsThere) {
  Play();
  Record();
  ClearCurrentSector();
  ASSERT_TRUE(RunUntil([&] { return Player().dashBehaviour()->onDash(); })) << "no dash to the exit";
  Frame();
  PlayerHealth().SetImmutable(false);  // only a transition's protection keeps this from happening
  PlayerHealth().ApplyDamage(10);
  Frame();  // the body's last move, asked before the death, lands
  const Vec3 where = Player().transform().position();
  RunFor(3);
  EXPECT_EQ(Player().transform().position(), where);
  ASSERT_EQ(seen.size(), 1u) << "only the begin event";
  EXPECT_EQ(fadeImage->color, Color::Black(0));
  EXPECT_TRUE(CurrentIs<Lose>());
}

}  // namespace
}  // namespace rd

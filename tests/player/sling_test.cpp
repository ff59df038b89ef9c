// Sling control: the aim point and its lag, the dead zone, the enemy test of the aim ray,
// the launch's destination and real-time duration, and the sling player's death; the stick
// on the screen whatever the camera's heading, the one line that tells where a release
// goes, and the controls shown only in play.

#include "player/sling_behaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemies/enemy_provider.h"
#include "platform/anim/animator.h"
#include "feel/rotate_to_player_view.h"
#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/joystick.h"
#include "player/character_ragdoll_data_provider.h"
#include "player/dash_behaviour.h"
#include "player/health.h"
#include "player/sling_dash_line.h"
#include "player/sling_player_provider.h"
#include "tests/platform/physics/physics_fixture.h"

namespace rd {
namespace {

// Physics layers. The aim ray's mask is built from the enemy and obstacle layers and leaves out
// the player's own.
constexpr int kPlayer = 1;
constexpr int kEnemy = 3;
constexpr int kObstacle = 6;
constexpr Vec2 kCentre{500, 500};

// A sling player at the origin with its joystick, two lines and animator, driven through the
// joystick's pointer calls. Most tests follow one path: press, drag, let the aim settle, release,
// then step the world until _onMoving clears.
class SlingTest : public testing_physics::PhysicsTest {
 protected:
  SlingTest() {
    joystick = world.CreateObject("Joystick")->AddComponent<Joystick>();
    joystick->mode = JoystickMode::Floating;

    player = Object("SlingPlayer", {0, 0.5f, 0}, kPlayer);
    // Stays inactive until all the fields below are set, so that the components first become
    // active fully wired.
    player->SetActive(false);
    AddSphere(player, 0.4f);
    body = AddBody(player, true);
    animator = Object("Rig", {0, 0, 0}, 0, player)->AddComponent<Animator>();
    sling = player->AddComponent<SlingBehaviour>();
    sling->_joystick = joystick;
    sling->_inputLine = Line("InputLine");
    sling->_dashLine = Line("DashLine");
    sling->_rb = body;
    sling->_animator = animator;
    sling->_dashVFX = &puff;
    // The tests' numbers follow from these: full deflection aims 6 units away, and 6 units at
    // speed 12 take 0.5 s. An aim closer than 1 unit launches nothing.
    sling->_maxDistance = 6;
    sling->_moveSpeed = 12;
    sling->_deadZoneRadius = 1;
    sling->_rayCastMask = MaskOf(kEnemy) | MaskOf(kObstacle);
    player->SetActive(true);
    // The event is static, so this counts a launch by any sling, not just this player's.
    launches = SlingBehaviour::OnSlingBegin.Subscribe([this] { ++launched; });
  }
  // The line starts hidden; the sling shows it when it is needed. One object serves as the pattern
  // for both the row of dots and the end dot.
  DashLine* Line(const char* name) {
    SceneObject* o = Object(name, {0, 0, 0});
    o->SetActive(false);
    auto* line = o->AddComponent<DashLine>();
    line->_lineDot = &dot;
    line->_endPointDot = &dot;
    return line;
  }
  void Press() { joystick->OnPointerPress(kCentre); }
  // The direction is in units of the stick's radius: length 1 is full deflection, 0.5 is half.
  void Drag(Vec2 direction) { joystick->OnPointerDrag(kCentre + direction * joystick->radius); }
  // The pointer lifts at the centre, not where it was dragged to. Launches still go to the settled
  // aim, so they depend on the aim point and not on where the finger leaves.
  void Release() { joystick->OnPointerRelease(kCentre); }
  // The aim point settles on its target after this many frames.
  void Settle() { Frames(60); }
  Vec3 Position() const { return player->transform().position(); }
  // An enemy whose collider is a child offset from it, so the two positions differ.
  SceneObject* EnemyAt(Vec3 at) {
    SceneObject* e = Object("Enemy", at, kEnemy);
    // The provider sits on the parent while the ray meets the child's box, so the sling has to go
    // from the hit collider up to its parent to recognise an enemy.
    e->AddComponent<EnemyProvider>();
    SceneObject* hitbox = Object("Hitbox", {0, 0, -0.5f}, kEnemy, e);
    AddBox(hitbox, {1, 1, 0.2f});
    return e;
  }

  SceneObject dot{"Dot"};
  SceneObject puff{"Puff"};
  Joystick* joystick = nullptr;
  SceneObject* player = nullptr;
  Rigidbody* body = nullptr;
  Animator* animator = nullptr;
  SlingBehaviour* sling = nullptr;
  Connection launches;
  int launched = 0;
};

TEST_F(SlingTest, AtRestTheAimPointSettlesJustAboveThePlayer) {
  Settle();
  EXPECT_NEAR(glm::distance(sling->_endPosition, Position() + Vec3(0, 0.1f, 0)), 0, 1e-3);
}

// This test adds no camera, and the stick maps straight to the world: x to x and y to z. Half
// deflection upwards therefore aims at z = 3, and Stretch equals the deflection.
TEST_F(SlingTest, TheAimFollowsTheJoystickOnTheGroundPlaneAndTheHeldPlayerTurnsToIt) {
  Press();
  EXPECT_TRUE(sling->_inputLine->object().activeSelf());
  Drag({1, 0});
  Settle();
  EXPECT_NEAR(glm::distance(sling->_endPosition, Position() + Vec3(6, 0.1f, 0)), 0, 1e-3);
  EXPECT_EQ(sling->_inputLine->EndPos, sling->_endPosition);
  EXPECT_GT(player->transform().forward().x, 0.99f);
  EXPECT_FLOAT_EQ(animator->GetFloat(SlingBehaviour::Stretch), 1);
  Drag({0, 0.5f});
  Settle();
  EXPECT_NEAR(sling->_endPosition.z, 3, 1e-3) << "the joystick's y runs along world z";
  EXPECT_GT(player->transform().forward().z, 0.99f);
  EXPECT_FLOAT_EQ(animator->GetFloat(SlingBehaviour::Stretch), 0.5f);
}

TEST_F(SlingTest, AReleaseInsideTheDeadZoneLaunchesNothingButStillResetsTheAim) {
  Press();
  // Deflection 0.4 / 6 times the reach of 6 gives 0.4 along the ground. With the 0.1 of height the
  // distance is √0.17, about 0.41, inside the radius of 1.
  Drag({0.4f / 6, 0});  // the aim point settles about 0.41 from the player
  Settle();
  Release();
  EXPECT_EQ(launched, 0);
  EXPECT_FALSE(sling->_onMoving);
  EXPECT_EQ(Tweens(world).activeCount(), 0u);
  EXPECT_FALSE(sling->_inputLine->object().activeSelf());
  EXPECT_EQ(animator->GetFloat(SlingBehaviour::Stretch), 0);
  EXPECT_FALSE(sling->_rotateToInput);
}

// What counts at the release is the lagging aim point, not the stick, which is at full deflection
// here.
TEST_F(SlingTest, TheAimLagsSoAQuickFlickFromRestCanStillFallInsideTheDeadZone) {
  // One frame closes 0.24 of the 6 units, about 1.44. That is beyond the fixture's radius of 1, so
  // the dead zone is widened to 2.
  sling->_deadZoneRadius = 2;
  // Brings the aim point to rest at the player first, so that the flick starts from a known place.
  Settle();
  Press();
  Drag({1, 0});
  Frames(1);  // the aim point has moved a quarter of the way
  Release();
  EXPECT_EQ(launched, 0);
}

TEST_F(SlingTest, ALaunchOfSixUnitsAtTwelveTakesHalfASecondAtAnyTimeScale) {
  for (const float scale : {1.0f, 0.25f}) {
    // The second round starts where the first did, or the distance to z = 6 would not be 6 units.
    body->set_position({0, 0.5f, 0});
    world.clock().timeScale = scale;
    world.clock().physicsStep = 0.02f * scale;  // as slow motion sets it
    Press();
    Drag({0, 1});
    Settle();
    Release();
    ASSERT_TRUE(sling->_onMoving);
    // Measured on the real clock, which slow motion does not stretch. The loop gives up after 2 s,
    // so a launch that does not end fails the check instead of hanging the test.
    const double start = world.clock().realTime;
    while (sling->_onMoving && world.clock().realTime - start < 2) world.Step(0.01);
    EXPECT_NEAR(world.clock().realTime - start, 0.5, 0.03) << "time scale " << scale;
    EXPECT_NEAR(Position().z, 6, 0.02f);
  }
  EXPECT_EQ(launched, 2);
}

// Two different points are in play: the dash line ends at the enemy itself, z = 4, while the
// launch ends at its hitbox, z = 3.5.
TEST_F(SlingTest, AnEnemyInReachGetsTheDashLineToItAndTheLaunchGoesToItsCollider) {
  EnemyAt({0, 0.5f, 4});
  log::LogCapture log;
  Press();
  Drag({0, 1});
  Settle();
  ASSERT_TRUE(sling->_hasHit);
  EXPECT_TRUE(sling->_dashLine->object().activeSelf());
  EXPECT_NEAR(glm::distance(sling->_dashLine->EndPos, Vec3(0, 0.5f, 4)), 0, 1e-4) << "the enemy's own position";
  EXPECT_TRUE(log.HasInfo("hitInfo : Hitbox"));
  Release();
  while (sling->_onMoving) world.Step(0.01);
  EXPECT_NEAR(glm::distance(Position(), Vec3(0, 0.5f, 3.5f)), 0, 0.05f) << "the hit collider's position";
}

// The obstacle layer is in the ray's mask, so the ray does meet the panel. The hit is dropped
// because its parent, the wall, has no EnemyProvider, and the launch goes on to the full aim point
// at z = 6.
TEST_F(SlingTest, AColliderWhoseParentIsNoEnemyIsNoHit) {
  SceneObject* wall = Object("Wall", {0, 0.5f, 4}, kObstacle);
  Object("Panel", {0, 0, -0.5f}, kObstacle, wall);
  AddBox(wall->child(0), {1, 1, 0.2f});
  Press();
  Drag({0, 1});
  Settle();
  EXPECT_FALSE(sling->_hasHit);
  EXPECT_FALSE(sling->_dashLine->object().activeSelf());
  Release();
  EXPECT_NEAR(glm::distance(Vec3(sling->_endPosition), Vec3(0, 0.6f, 6)), 0, 1e-3);
  while (sling->_onMoving) world.Step(0.01);
  EXPECT_NEAR(glm::distance(Position(), Vec3(0, 0.6f, 6)), 0, 0.05f) << "to the aim point";
}

TEST_F(SlingTest, TheAimRayEndsAtTheAimPointSoAnEnemyBeyondItIsOutOfReach) {
  struct Case {
    const char* name;
    float enemyZ;  // its hitbox's near face lies 0.6 closer; the aim point is 3 ahead
    bool inReach;
  };
  // Half deflection puts the aim point at 3. The near faces lie at 2.6, 3.2 and 4.9, so just the
  // first is met; the last would be met by a ray of the full reach of 6.
  const Case cases[] = {
      {"ShortOfTheAimPoint", 3.2f, true},
      {"JustPastTheAimPoint", 3.8f, false},
      {"WithinFullDeflection", 5.5f, false},
  };
  for (const Case& c : cases) {
    SceneObject* enemy = EnemyAt({0, 0.5f, c.enemyZ});
    Press();
    Drag({0, 0.5f});
    Settle();
    EXPECT_EQ(sling->_hasHit, c.inReach) << c.name;
    EXPECT_EQ(sling->_dashLine->object().activeSelf(), c.inReach) << c.name;
    Release();
    while (sling->_onMoving) world.Step(0.01);
    // A hit sends the player to the hitbox's centre, here 3.2 - 0.5 = 2.7; a miss sends it to the
    // aim point at 3.
    const float expectedZ = c.inReach ? c.enemyZ - 0.5f : 3;
    EXPECT_NEAR(Position().z, expectedZ, 0.05f) << c.name;
    body->set_position({0, 0.5f, 0});
    world.Destroy(enemy);
    // Lets the aim point return to the player after the reset, so that the next case does not
    // start from the old aim.
    Settle();
  }
}

TEST_F(SlingTest, TheAimFollowsTheJoystickAtTheSamePaceUnderSlowMotion) {
  sling->_deadZoneRadius = 100;  // aiming only: no release launches
  for (const float scale : {1.0f, 0.25f, 0.05f}) {
    world.clock().timeScale = scale;
    world.clock().physicsStep = 0.02f * scale;  // as slow motion sets it
    Settle();
    Press();
    Drag({1, 0});
    Frames(3);  // each real frame of 0.02 s closes 0.02 × 12 of the gap
    // Each frame leaves 0.76 of the gap, so after three 0.76³, about 0.44, remains and the aim
    // stands near 3.37. Under scaled time a frame at 0.05 would close just 0.012 of it.
    EXPECT_NEAR(sling->_endPosition.x, 6 * (1 - std::pow(1 - 0.24f, 3.0f)), 1e-3) << "time scale " << scale;
    Release();
  }
}

// The effect appears in the release itself; its place is checked before another frame runs.
TEST_F(SlingTest, ALaunchSpawnsTheEffectAboveThePlayerAndSuspendsTheAiming) {
  Press();
  Drag({1, 0});
  Settle();
  const Vec3 aim = sling->_endPosition;
  Release();
  SceneObject* effect = nullptr;
  // The copy is looked up by name among the scene's roots. The pattern itself is a fixture member
  // outside the world, so it cannot be the one found.
  for (const auto& root : world.activeScene()->roots())
    if (root->name() == "Puff") effect = root.get();
  ASSERT_NE(effect, nullptr);
  // The player stands at y = 0.5 and the effect 0.2 above it.
  EXPECT_NEAR(glm::distance(effect->transform().position(), Vec3(0, 0.7f, 0)), 0, 1e-5);
  // With the stick let go, a running aim would fall back by about a quarter per frame, so two
  // frames are enough to show that it is held.
  Frames(2);
  EXPECT_EQ(sling->_endPosition, aim) << "the aim point stays while launching";
}

// The rig's view of the player: 8 up and 6 behind it along `heading`, pitched 50 down.
Camera* ViewFrom(World& world, Vec3 player, float heading) {
  Camera* camera = world.CreateObject("Main Camera")->AddComponent<Camera>();
  const Quat yaw = FromEuler({0, heading, 0});
  // The offset turns with the heading, so the player keeps the same place in the picture and only
  // the world around it turns.
  camera->transform().SetPosition(player + yaw * Vec3(0, 8, -6));
  camera->transform().SetRotation(FromEuler({50, heading, 0}));
  return camera;
}

// Degrees from the screen's right, positive towards growing y.
float ScreenAngle(Vec2 v) { return std::atan2(v.y, v.x) * 180 / 3.14159265f; }
// The shorter way round between two angles in degrees: 170 and -170 differ by 340, which becomes
// 20. Without this, directions near the screen's left would seem far apart.
float AngleBetween(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180 ? 360 - d : d;
}

TEST_F(SlingTest, TheStickAimsOnTheScreenWhateverTheCamerasHeading) {
  const float headings[] = {0, 90, 180, -135, 37};
  // All six have length 1, so each must reach the full 6 units; a diagonal is neither longer nor
  // shorter than a straight drag.
  const Vec2 drags[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0.7071f, 0.7071f}, {-0.6f, -0.8f}};
  const Vec3 start{0, 0.5f, 0};
  for (const float heading : headings) {
    Camera* camera = ViewFrom(world, start, heading);
    for (const Vec2 drag : drags) {
      // Back to the start, with the aim settled there, before each drag. The view was placed for
      // this position.
      body->set_position(start);
      Settle();
      Press();
      Drag(drag);
      Settle();
      const Vec3 aim = sling->_endPosition;
      EXPECT_NEAR(glm::distance(aim, start + Vec3(0, 0.1f, 0)), 6, 1e-3) << "full deflection reaches _maxDistance";
      Release();
      while (sling->_onMoving) world.Step(0.01);
      // Where the launch went, as the player sees it (the aim point rides 0.1 above ground).
      const Vec3 from = camera->WorldToScreenPoint(start);
      // Takes off the aim point's 0.1 of height before projecting, because a raised end point
      // would shift on the screen and bend the measured angle.
      const Vec3 to = camera->WorldToScreenPoint(Position() - Vec3(0, 0.1f, 0));
      EXPECT_LT(AngleBetween(ScreenAngle({to.x - from.x, to.y - from.y}), ScreenAngle(drag)), 0.5f)
          << "camera heading " << heading << ", drag (" << drag.x << ", " << drag.y << ")";
      EXPECT_NEAR(glm::distance(Position(), aim), 0, 0.05f);
    }
    // Removed, with a frame to take effect, before the view for the next heading is made, so that
    // two main cameras do not compete.
    world.Destroy(&camera->object());
    Frames(1);
  }
}

TEST_F(SlingTest, TheAimIsTakenWhenTheFingerGoesDownSoATurningCameraDoesNotDragItAlong) {
  Camera* camera = ViewFrom(world, Position(), 0);
  Press();
  Drag({1, 0});
  Settle();
  EXPECT_NEAR(sling->_endPosition.x, 6, 1e-3);
  // The camera turns by 60 degrees during the hold. An aim worked out anew per frame would swing
  // away from x = 6.
  camera->transform().SetRotation(FromEuler({50, 60, 0}));
  Settle();
  EXPECT_NEAR(sling->_endPosition.x, 6, 1e-3) << "held still, the stick keeps its aim";
  Release();
  while (sling->_onMoving) world.Step(0.01);
  body->set_position({0, 0.5f, 0});
  Press();
  Drag({1, 0});
  Settle();
  // Turned by 60 degrees, the screen's right is (cos 60°, 0, -sin 60°). Times 6 that gives (3, 0,
  // -5.196), and the height is the player's 0.5 plus 0.1.
  EXPECT_NEAR(glm::distance(Vec3(sling->_endPosition), Vec3(3, 0.6f, -5.196f)), 0, 0.01f) << "the next press takes the new view";
}

// Without the wait the two would chase each other: the player turns to the aim, the view turns to
// the player, and the stick would mean another direction.
TEST_F(SlingTest, TheViewHoldsItsHeadingWhileTheStickIsHeldAndTurnsAfterTheLaunch) {
  auto* view = world.CreateObject("Follow Camera")->AddComponent<VirtualCamera>();
  view->follow = &player->transform();
  view->transform().SetEulerAngles({50, 0, 0});
  auto* rotate = view->object().AddComponent<RotateToPlayerView>();
  rotate->_alignSmooth = 90;
  // The yaw alone, read anew at each call.
  auto heading = [&] { return ToEuler(view->transform().rotation()).y; };
  Press();
  Drag({1, 0});
  Frames(60);
  EXPECT_GT(player->transform().forward().x, 0.99f) << "the player turned to the aim";
  EXPECT_NEAR(heading(), 0, 1e-3f) << "the view waits while the stick is held";
  Release();
  Frames(90);
  EXPECT_NEAR(heading(), 90, 1e-2f) << "and follows the player once it is let go";
}

// StickFor must undo AimDirection. The directions have different lengths, so the way there and
// back is compared with the normalised direction, and the stick itself must have length 1.
TEST_F(SlingTest, StickForAimsTheStickAlongAGroundDirection) {
  Camera* camera = ViewFrom(world, Position(), -70);
  for (const Vec3 way : {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-2, 0, 1), Vec3(0.3f, 0, -4)}) {
    const Vec2 stick = sling->StickFor(way);
    EXPECT_NEAR(glm::length(stick), 1, 1e-4);
    EXPECT_LT(glm::length(sling->AimDirection(stick) - glm::normalize(way)), 1e-3) << way.x << ", " << way.z;
  }
  world.Destroy(&camera->object());
}

TEST_F(SlingTest, OneLineTellsWhereAReleaseGoes) {
  // Dots with renderers, so their colours can be looked at.
  TypeRegistry::Global().Register<MeshRenderer>("MeshRenderer");
  SceneObject* lineDot = Object("LineDot", {0, 0, 0});
  // Inactive while the renderer is added and coloured, like the player in the fixture.
  lineDot->SetActive(false);
  lineDot->AddComponent<MeshRenderer>()->color = Color{1, 1, 1, 0.8f};
  lineDot->SetActive(true);
  // Replaced before the first press shows the line, because its dots are made once from the
  // pattern it has then.
  sling->_inputLine->_lineDot = lineDot;
  sling->_inputLine->_endPointDot = lineDot;
  struct Case {
    const char* name;
    Vec2 drag;
    bool enemyAhead;
    bool inputDots;  // the input line's dots show
    bool dashLine;
    Color tint;
  };
  // A deflection of 0.1 aims 0.6 units away, inside the dead zone of 1, so the dots take that
  // colour. In the last row the input dots are hidden and the tint is not looked at.
  const Case cases[] = {
      {"AtRestNothingWouldLaunch", {0.1f, 0}, false, true, false, sling->_deadZoneColor},
      {"ALaunchThatWouldMiss", {0, 1}, false, true, false, sling->_missColor},
      {"ALaunchAtAnEnemy", {0, 1}, true, false, true, sling->_missColor},
  };
  for (const Case& c : cases) {
    SceneObject* enemy = c.enemyAhead ? EnemyAt({0, 0.5f, 4}) : nullptr;
    Press();
    Drag(c.drag);
    Settle();
    EXPECT_EQ(sling->_dashLine->object().activeSelf(), c.dashLine) << c.name;
    DashLine& input = *sling->_inputLine;
    ASSERT_FALSE(input._lineDots.empty()) << c.name;
    int shown = 0;
    for (const Ref<SceneObject>& dot : input._lineDots) {
      // Adds 1 for each dot that is switched on, so the count must come out as all of them or
      // none.
      shown += dot->activeSelf();
      if (c.inputDots) {
        EXPECT_EQ(dot->GetComponent<MeshRenderer>()->drawnColor(), c.tint) << c.name;
      }
    }
    EXPECT_EQ(shown, c.inputDots ? static_cast<int>(input._lineDots.size()) : 0) << c.name;
    // The end dot is not in _lineDots and has to be checked on its own.
    EXPECT_EQ(input._endPointDot->activeSelf(), c.inputDots) << c.name;
    sling->_deadZoneRadius = 100;  // let go without a launch
    Release();
    sling->_deadZoneRadius = 1;
    if (enemy) world.Destroy(enemy);
    // The aim has to come back to the player before the next row, since no launch moved it there.
    Settle();
  }
}

TEST_F(SlingTest, TheControlsShowOnlyWhileThePlayersDashModeIsOnAndHidingThemDropsTheAim) {
  SceneObject* controls = Object("SlingControls", {0, 0, 0});
  // The joystick becomes a child of the controls, so hiding them hides it as well.
  joystick->object().SetParent(controls);
  player->SetActive(false);
  DashBehaviour* dash = player->AddComponent<DashBehaviour>();
  dash->set_enabled(false);  // as on the sling player: only its switch counts
  sling->_controls = controls;
  player->SetActive(true);
  Frames(1);
  EXPECT_FALSE(controls->activeSelf()) << "outside play";
  dash->SetDashActive(true);
  Frames(1);
  EXPECT_TRUE(controls->activeSelf());
  Press();
  Drag({1, 0});
  Settle();
  // Switched off with the stick still held and no release to follow. The sling itself has to drop
  // the aim, hide the line and clear Stretch, and must not treat this as a launch.
  dash->SetDashActive(false);  // a sector transition, or the end of play
  Frames(2);
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_FALSE(sling->_rotateToInput);
  EXPECT_FALSE(sling->IsAiming());
  EXPECT_FALSE(sling->_inputLine->object().activeSelf());
  EXPECT_EQ(animator->GetFloat(SlingBehaviour::Stretch), 0);
  EXPECT_EQ(launched, 0) << "nothing the player did not let go of";
}

// Adds health, a ragdoll and the SlingPlayerProvider that ties them to the sling. The player is
// switched off again meanwhile, so that the provider becomes active with all its fields set.
class SlingPlayerProviderTest : public SlingTest {
 protected:
  SlingPlayerProviderTest() {
    player->SetActive(false);
    health = player->AddComponent<Health>();
    ragdoll = player->AddComponent<CharacterRagdollDataProvider>();
    ragdoll->animator = animator;
    hat = Object("Hat", {0, 1, 0}, 0, player);
    provider = player->AddComponent<SlingPlayerProvider>();
    provider->_animator = animator;
    provider->_health = health;
    provider->_ragdollDataProvider = ragdoll;
    provider->_slingBehaviour = sling;
    provider->_collider = player->GetComponent<Collider>();
    provider->_rb = body;
    // Stands for the things a dead player no longer shows.
    provider->_disableOnDie.emplace_back(hat);
    player->SetActive(true);
  }
  Health* health = nullptr;
  CharacterRagdollDataProvider* ragdoll = nullptr;
  SceneObject* hat = nullptr;
  SlingPlayerProvider* provider = nullptr;
};

TEST_F(SlingPlayerProviderTest, DyingMidLaunchSignalsFirstThenStopsTheBodyWhereItIs) {
  // The body starts out dynamic so that the switch to kinematic at the death can be seen. Gravity
  // is off, so it cannot drift by falling.
  body->set_isKinematic(false);
  body->set_useGravity(false);
  std::vector<std::string> seen;
  // Records the state at the moment of the signal. Listeners must still find the body dynamic and
  // the sling enabled; the provider changes both afterwards.
  Connection died = SlingPlayerProvider::OnSlingPlayerDied.Subscribe([&] {
    seen.push_back(body->isKinematic() ? "kinematic" : "dynamic");
    seen.push_back(sling->enabled() ? "sling on" : "sling off");
  });
  Press();
  Drag({0, 1});
  Settle();
  Release();
  // A tenth of a second into a launch of half a second, so the death falls between start and end.
  for (int i = 0; i < 10; ++i) world.Step(0.01);
  health->ApplyDamage(100);
  EXPECT_EQ(seen, (std::vector<std::string>{"dynamic", "sling on"})) << "raised before anything else";
  const Vec3 stopped = Position();
  // Neither at the start nor at the goal of z = 6; otherwise the standstill checked below would
  // prove nothing.
  EXPECT_GT(stopped.z, 0.5f);
  EXPECT_LT(stopped.z, 5.5f);
  // Longer than the rest of the launch would take, so a tween still running would carry the body
  // on.
  Frames(30);
  EXPECT_NEAR(glm::distance(Position(), stopped), 0, 1e-4);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(provider->_collider->enabled());
  EXPECT_FALSE(animator->enabled()) << "the ragdoll took over";
  EXPECT_FALSE(sling->enabled());
  EXPECT_FALSE(hat->activeSelf());
  Press();
  EXPECT_FALSE(sling->_rotateToInput) << "a disabled sling hears no joystick";
}

// The second player has no sling of its own. It reacts because the launch event is static and
// reaches each active provider.
TEST_F(SlingPlayerProviderTest, EverySlingPlayerGetsTheDashTriggerOnAnyLaunch) {
  SceneObject* other = Object("OtherSlingPlayer", {5, 0, 0});
  auto* otherAnimator = Object("Rig", {0, 0, 0}, 0, other)->AddComponent<Animator>();
  // Off until the provider's animator and health are set, since activation is where it needs them.
  other->SetActive(false);
  auto* otherProvider = other->AddComponent<SlingPlayerProvider>();
  otherProvider->_animator = otherAnimator;
  otherProvider->_health = other->AddComponent<Health>();
  other->SetActive(true);
  Press();
  Drag({1, 0});
  Settle();
  Release();
  // Read straight after the release, before a further frame gives the animator a chance to use up
  // the trigger.
  EXPECT_TRUE(animator->GetBool(SlingPlayerProvider::Dash));
  EXPECT_TRUE(otherAnimator->GetBool(SlingPlayerProvider::Dash));
}

}  // namespace
}  // namespace rd

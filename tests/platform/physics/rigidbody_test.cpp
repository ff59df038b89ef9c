/*
 * Checks how rigid bodies move: free fall, moves of kinematic and dynamic bodies, rolling
 * friction, explosions, joints, and which body a collider belongs to. The tests build objects with
 * colliders and bodies, step the world in frames of 0.02 seconds, and read positions and
 * velocities back from the transform or the body. Expected values are worked out from the step
 * length, so a kinematic velocity is a move divided by 0.02. Where a change to a settled body is
 * under test, a few frames run before it is made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/physics/joint.h"
#include "platform/physics/register_physics.h"
#include "physics_fixture.h"

namespace rd::testing_physics {
namespace {

constexpr float kG = 9.81f;

::testing::AssertionResult Near(const Vec3& a, const Vec3& b, float tolerance) {
  // A NaN in either vector makes this comparison false and so counts as a failure. The limit is on
  // the length of the difference, not on each axis.
  if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << tolerance
                                       << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// ---------------------------------------------------------------- stepping and time

struct FallCase {
  const char* name;
  float timeScale;
  float physicsStep;
  double realSeconds;
  double gameSeconds;  // what the fall must match
};
void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }

class FallTest : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallTest, FallFollowsGameTimeAndTheStepLength) {
  const FallCase& c = GetParam();
  // Both are set before the first step, so the whole fall runs under them. In slow motion a 0.02 s
  // frame is worth 0.005 s of game time, one short step; at normal speed the same step length runs
  // four times a frame.
  world.clock().timeScale = c.timeScale;
  world.clock().physicsStep = c.physicsStep;
  SceneObject* ball = Object("ball", {0, 10, 0});
  Rigidbody* body = AddBody(ball, false);
  AddSphere(ball, 0.5f);
  const int frames = static_cast<int>(std::lround(c.realSeconds / kFrame));
  for (int i = 0; i < frames; ++i) world.Step(kFrame);
  // Bullet integrates velocity first, then position: after n steps of h the drop is
  // g h^2 n (n + 1) / 2.
  const float h = c.physicsStep;
  const float n = std::round(static_cast<float>(c.gameSeconds) / h);
  // With h = 0.02 and n = 30 the drop is 9.81 * 0.0004 * 465 = 1.825; with h = 0.005 and n = 120
  // it is 1.781. The two differ by far more than the tolerance, so a wrong step length shows.
  EXPECT_NEAR(ball->transform().position().y, 10 - kG * h * h * n * (n + 1) / 2, 1e-3f);
  EXPECT_NEAR(body->velocity().y, -kG * h * n, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, FallTest,
                         ::testing::Values(FallCase{"DefaultStep", 1, 0.02f, 0.6, 0.6},
                                           FallCase{"ShortSteps", 1, 0.005f, 0.6, 0.6},
                                           FallCase{"SlowMotion", 0.25f, 0.005f, 1.2, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DynamicBodyComesToRestOnTheFloorAndGravityCanBeOff) {
  Floor();
  SceneObject* ball = Object("ball", {0, 3, 0});
  AddBody(ball, false);
  AddSphere(ball, 0.5f);
  SceneObject* balloon = Object("balloon", {3, 3, 0});
  AddBody(balloon, false)->set_useGravity(false);
  AddSphere(balloon, 0.5f);
  Frames(150);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(balloon->transform().position().y, 3, 1e-4f);
}

// ---------------------------------------------------------------- kinematic and dynamic moves

TEST_F(PhysicsTest, KinematicBodyTravelsToItsMoveAtTheStepAndPushes) {
  Floor();
  SceneObject* pusher = Object("pusher", {-2, 0.5f, 0});
  Rigidbody* kinematic = AddBody(pusher, true);
  AddBox(pusher, {1, 1, 1});
  SceneObject* ball = Object("ball", {0, 0.5f, 0});
  Rigidbody* pushed = AddBody(ball, false);
  AddSphere(ball, 0.5f);
  Frames(10);

  // The pusher's front face goes from x = -1.5 to -1.4 and the ball's side is at -0.5, so this
  // first move cannot touch it. The velocity checked below is the 0.1 move over one 0.02 s step, 5
  // units per second.
  kinematic->MovePosition({-1.9f, 0.5f, 0});
  EXPECT_NEAR(pusher->transform().position().x, -2, 1e-5f) << "the move waits for the step";
  Frames(1);
  EXPECT_NEAR(pusher->transform().position().x, -1.9f, 1e-5f);
  EXPECT_NEAR(kinematic->velocity().x, 0.1f / 0.02f, 1e-3f);
  EXPECT_EQ(ball->transform().position().x, 0) << "nothing touched yet";

  for (int i = 1; i <= 40; ++i) {
    pusher->transform().SetLocalPosition({-1.9f + 0.05f * i, 0.5f, 0});  // following its transform
    Frames(1);
  }
  EXPECT_GT(pushed->velocity().x, 1.f);
  EXPECT_GT(ball->transform().position().x, 0.9f) << "pushed ahead of the pusher's face at 0.6";
  EXPECT_NEAR(pusher->transform().position().x, 0.1f, 1e-5f) << "kinematic bodies are not pushed back";
}

// The velocity a kinematic body carries into contacts is its move over the step, of its centre
// of mass, for moves made through the transform or asked for; the next still step brings it
// back to rest.
TEST_F(PhysicsTest, AKinematicBodyGainsTheVelocityOfItsMoveForOneStep) {
  struct Case {
    const char* name;
    Vec3 centre;  // of the collider, which is the centre of mass
    void (*move)(Transform&, Rigidbody&);
    Vec3 velocity, angularVelocity;
  };
  constexpr float kStep = 0.02f;
  const float quarter = glm::radians(90.f) / kStep;
  // In the offset case the object's origin stays put, but a centre at (0, 1, 0) turned by 90
  // degrees about z ends at (-1, 0, 0). That is a move of (-1, -1, 0), or -50 on both axes once
  // divided by the step. The 170 degree turn stays below a half turn, past which the shorter way
  // round would have the opposite sign.
  const Case cases[] = {
      {"slid by its transform", {0, 0, 0}, [](Transform& t, Rigidbody&) { t.SetLocalPosition({0.1f, 0, 0}); },
       {0.1f / kStep, 0, 0}, {0, 0, 0}},
      {"turned by its transform", {0, 0, 0},
       [](Transform& t, Rigidbody&) { t.SetLocalRotation(glm::angleAxis(glm::radians(90.f), kUp)); }, {0, 0, 0},
       {0, quarter, 0}},
      {"turned nearly round", {0, 0, 0},
       [](Transform& t, Rigidbody&) { t.SetLocalRotation(glm::angleAxis(glm::radians(170.f), kRight)); }, {0, 0, 0},
       {glm::radians(170.f) / kStep, 0, 0}},
      {"turned about an offset centre", {0, 1, 0},
       [](Transform& t, Rigidbody&) { t.SetLocalRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 0, 1))); },
       {-1 / kStep, -1 / kStep, 0}, {0, 0, quarter}},
      {"asked to move", {0, 0, 0},
       [](Transform&, Rigidbody& b) {
         b.MovePosition({0, 0.2f, 0});
         b.MoveRotation(glm::angleAxis(glm::radians(-90.f), kUp));
       },
       {0, 0.2f / kStep, 0}, {0, -quarter, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Object(c.name, {0, 0, 0});
    Rigidbody* body = AddBody(o, true);
    AddBox(o, {0.5f, 0.5f, 0.5f})->set_center(c.centre);
    Frames(2);
    c.move(o->transform(), *body);
    Frames(1);
    EXPECT_TRUE(Near(body->velocity(), c.velocity, 1e-2f));
    EXPECT_TRUE(Near(body->angularVelocity(), c.angularVelocity, 1e-2f));
    Frames(1);
    EXPECT_TRUE(Near(body->velocity(), Vec3(0), 1e-4f)) << "at rest after a still step";
    EXPECT_TRUE(Near(body->angularVelocity(), Vec3(0), 1e-4f));
    world.Destroy(o);
  }
}

// A move asked for in the frame the body is rebuilt (here for a new scale) is made once the
// body is back, not dropped.
TEST_F(PhysicsTest, AMoveAskedWhileTheBodyIsRebuiltIsStillMade) {
  for (bool kinematic : {true, false}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
    SceneObject* o = Object("mover", {0, 0, 0});
    Rigidbody* body = AddBody(o, kinematic);
    // With gravity on, the dynamic body would fall by 9.81 * 0.0004 * 3 = 0.012 over even two
    // frames, well past the tolerance below.
    body->set_useGravity(false);
    AddBox(o, {0.5f, 0.5f, 0.5f});
    Frames(2);
    o->transform().SetLocalScale(Vec3(2));
    body->MovePosition({1, 0, 0});
    Frames(2);
    EXPECT_TRUE(Near(o->transform().position(), {1, 0, 0}, 1e-4f));
    world.Destroy(o);
    Frames(1);
  }
}

// Placing a kinematic body through its own pose setters is no move; the next turn is measured
// from where it was placed.
TEST_F(PhysicsTest, AKinematicBodyPlacedByItsBodyTurnsFromThere) {
  SceneObject* o = Object("turner", {0, 0, 0});
  Rigidbody* body = AddBody(o, true);
  AddBox(o, {0.5f, 0.5f, 0.5f});
  Frames(2);
  // Gives the body a last stepped pose of 10 degrees, so that the final turn to 180 tells the two
  // starting points apart: 90 degrees from the placed pose gives 78.5 radians per second, while
  // 170 from the old one would give 148.
  o->transform().SetLocalRotation(glm::angleAxis(glm::radians(10.f), kUp));
  Frames(1);
  body->set_rotation(glm::angleAxis(glm::radians(90.f), kUp));
  Frames(1);
  EXPECT_TRUE(Near(body->angularVelocity(), Vec3(0), 1e-4f));
  o->transform().SetLocalRotation(glm::angleAxis(glm::radians(180.f), kUp));
  Frames(1);
  EXPECT_TRUE(Near(body->angularVelocity(), {0, glm::radians(90.f) / 0.02f, 0}, 1e-2f));
}

TEST_F(PhysicsTest, DynamicBodyIsTeleportedByMovesAndByItsTransform) {
  SceneObject* ball = Object("ball", {0, 0, 0});
  Rigidbody* body = AddBody(ball, false);
  body->set_useGravity(false);
  AddSphere(ball, 0.5f);
  body->set_velocity({1, 0, 0});
  Frames(1);
  EXPECT_NEAR(ball->transform().position().x, 0.02f, 1e-5f);

  // For a dynamic body the move is a jump and adds no velocity: it lands on 5, the step carries it
  // 0.02 further, and the speed stays 1.
  body->MovePosition({5, 0, 0});
  Frames(1);
  EXPECT_TRUE(Near(ball->transform().position(), {5.02f, 0, 0}, 1e-4f)) << "teleported, then moved on";
  EXPECT_TRUE(Near(body->velocity(), {1, 0, 0}, 1e-5f));

  ball->transform().SetLocalPosition({-5, 0, 0});
  Frames(1);
  EXPECT_TRUE(Near(ball->transform().position(), {-4.98f, 0, 0}, 1e-4f));

  // The pose setter takes effect at once on both the body and its transform, with no step in
  // between.
  body->set_position({2, 2, 2});
  EXPECT_TRUE(Near(body->position(), {2, 2, 2}, 1e-5f));
  EXPECT_TRUE(Near(ball->transform().position(), {2, 2, 2}, 1e-5f));
}

TEST_F(PhysicsTest, SwitchingKinematicHandsTheBodyToPhysicsAndBack) {
  SceneObject* ball = Object("ball", {0, 5, 0});
  Rigidbody* body = AddBody(ball, true);
  AddSphere(ball, 0.5f);
  Frames(10);
  EXPECT_EQ(ball->transform().position().y, 5);
  // The push must be dropped, not saved up: 100 units per second kept until the switch below would
  // send the ball up instead of letting it fall.
  body->AddForce({0, 100, 0}, ForceMode::VelocityChange);
  Frames(1);
  EXPECT_EQ(ball->transform().position().y, 5) << "forces do nothing to kinematic bodies";

  body->set_isKinematic(false);
  Frames(25);
  const float dropped = ball->transform().position().y;
  // Half a second of fall is 0.5 * 9.81 * 0.25 = 1.226. The stepped sum over 25 steps is 1.275, so
  // the tolerance has to cover the 0.049 between them.
  EXPECT_NEAR(dropped, 5 - 0.5f * kG * 0.5f * 0.5f, 0.1f);
  // Turning kinematic again in mid-fall has to stop the body where it is, with none of its falling
  // speed carried on.
  body->set_isKinematic(true);
  Frames(25);
  EXPECT_NEAR(ball->transform().position().y, dropped, 1e-5f);
}

// Rolling friction brakes a body rolling over the floor; a capsule feels it about its own
// axis only, so one balanced on its round end still tips over. Given before the body is first
// built, or to a body already in the world.
TEST_F(PhysicsTest, RollingFrictionStopsRollingButNotTipping) {
  struct Case {
    const char* name;
    bool capsule;
    CapsuleDirection direction;
    Vec3 at;
    Quat tilt;
    Vec3 push;
    bool late;  // given once the body takes part
  };
  const Quat level{1, 0, 0, 0};
  // The rolling shapes start at a height equal to their radius, touching the floor. The standing
  // capsule is 1 high with its middle at 0.7, so it starts about 0.2 above the floor, leaning 0.1
  // radians so that it has a side to fall to.
  const Case cases[] = {
      {"ball rolling", false, CapsuleDirection::Y, {0, 0.25f, 0}, level, {3, 0, 0}, false},
      {"capsule rolling about its axis", true, CapsuleDirection::X, {0, 0.2f, 4}, level, {0, 0, 3}, true},
      {"capsule standing on its end", true, CapsuleDirection::Y, {0, 0.7f, 8}, glm::angleAxis(0.1f, kForward),
       {0, 0, 0}, false},
  };
  Floor();
  for (const Case& c : cases)
    for (const float resistance : {0.f, 0.1f}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", rolling friction " << resistance);
      // Nothing is destroyed between cases, so each gets its own place: x separates the two
      // friction values and z the three shapes. Even unbraked, 3 units per second for 3 seconds
      // from x = 10 ends at 19, still on the floor, which reaches 20.
      SceneObject* o = Object(c.name, c.at + Vec3(resistance > 0 ? 10 : -10, 0, 0));
      o->transform().SetLocalRotation(c.tilt);
      if (c.capsule) {
        auto* cap = o->AddComponent<CapsuleCollider>();
        cap->set_radius(0.2f);
        cap->set_height(1);
        cap->set_direction(c.direction);
      } else {
        AddSphere(o, 0.25f);
      }
      Rigidbody* body = AddBody(o, false);
      if (!c.late) body->set_rollingFriction(resistance);
      Frames(1);
      if (c.late) body->set_rollingFriction(resistance);
      body->set_velocity(c.push);
      Frames(150);
      if (c.push == Vec3(0)) {
        // The height part of the long axis starts at cos 0.1 = 0.995; below 0.5 the capsule leans
        // more than 60 degrees from upright.
        const Vec3 axis = o->transform().rotation() * kUp;
        EXPECT_LT(std::abs(axis.y), 0.5f) << "it tipped over";
      } else if (resistance > 0) {
        EXPECT_LT(glm::length(body->velocity()), 0.05f) << "stopped";
      } else {
        EXPECT_GT(glm::length(body->velocity()), 1) << "still rolling";
      }
    }
}

// ---------------------------------------------------------------- explosions

struct BlastCase {
  const char* name;
  Vec3 centre;
  float radius;
  float upwards;
  ForceMode mode;
  Vec3 velocityChange;
};
void PrintTo(const BlastCase& c, std::ostream* os) { *os << c.name; }

class ExplosionTest : public PhysicsTest, public ::testing::WithParamInterface<BlastCase> {};

// A ball of radius 0.5 and mass 2 at the origin, a blast of strength 10. The distance is
// measured to the ball's surface: 0.5 from a centre at x = -1.
TEST_P(ExplosionTest, FallsOffLinearlyToTheRadius) {
  const BlastCase& c = GetParam();
  SceneObject* ball = Object("ball", {0, 0, 0});
  Rigidbody* body = AddBody(ball, false, 2);
  body->set_useGravity(false);
  AddSphere(ball, 0.5f);
  body->AddExplosionForce(10, c.centre, c.radius, c.upwards, c.mode);
  // Impulse and VelocityChange alter the velocity at once, so they are read with no step. A Force
  // acts over the next step and shows nothing before it.
  if (c.mode == ForceMode::Force) Frames(1);
  EXPECT_TRUE(Near(body->velocity(), c.velocityChange, 1e-4f));
}

// The upwards value of 1 lowers the blast centre for the direction alone: from (-1, -1) to the
// nearest surface point at (-0.5, 0) is (0.5, 1), of length sqrt(1.25). The strength still uses
// the distance 0.5 from the real centre.
const float kLift = 1 / std::sqrt(1.25f);  // direction (0.5, 1) normalised
// An impulse gives 10 * (1 - distance / radius) / mass: Near is 10 * 0.9 / 2 = 4.5 and Farther 10
// * 0.3 / 2 = 1.5. As a force over 0.02 s, 4.5 becomes 0.09. A radius of 0 means no falloff, not a
// division by zero. With the centre inside the ball the distance counts as 0, and the push runs
// from that centre towards the ball's, along -x.
INSTANTIATE_TEST_SUITE_P(
    Physics, ExplosionTest,
    ::testing::Values(BlastCase{"Near", {-1, 0, 0}, 5, 0, ForceMode::Impulse, {4.5f, 0, 0}},
                      BlastCase{"Farther", {-4, 0, 0}, 5, 0, ForceMode::Impulse, {1.5f, 0, 0}},
                      BlastCase{"BeyondTheRadius", {-6, 0, 0}, 5, 0, ForceMode::Impulse, {0, 0, 0}},
                      BlastCase{"VelocityChangeIgnoresMass", {-1, 0, 0}, 5, 0, ForceMode::VelocityChange, {9, 0, 0}},
                      BlastCase{"ForceActsOverTheNextStep", {-1, 0, 0}, 5, 0, ForceMode::Force, {0.09f, 0, 0}},
                      BlastCase{"UpwardsModifierLifts",
                                {-1, 0, 0},
                                5,
                                1,
                                ForceMode::Impulse,
                                {4.5f * 0.5f * kLift, 4.5f * kLift, 0}},
                      BlastCase{"ZeroRadiusIsFullStrength", {-10, 0, 0}, 0, 0, ForceMode::Impulse, {5, 0, 0}},
                      BlastCase{"CentreInsidePushesFromIt", {0.1f, 0, 0}, 5, 0, ForceMode::Impulse, {-5, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- joints

struct JointCase {
  const char* name;
  JointType type;
  float limit;           // degrees the rod may drop below the horizontal
  float expectedDegrees;  // where it comes to rest
};
void PrintTo(const JointCase& c, std::ostream* os) { *os << c.name; }

class JointTest : public PhysicsTest, public ::testing::WithParamInterface<JointCase> {};

// A rod two units long along x, held at its left end: it swings down until its limit.
TEST_P(JointTest, RodHangsFromItsAnchorWithinTheLimit) {
  const JointCase& c = GetParam();
  SceneObject* post = Object("post", {0, 0, 0});
  Rigidbody* postBody = AddBody(post, true);
  AddBox(post, {0.2f, 0.2f, 0.2f});
  // The centre at 1.2 and a half length of 1 put the rod's left end at x = 0.2. The anchor at
  // local -1.1 is 0.1 beyond that end, at world x = 0.1 on the post's face, so a gap keeps the two
  // boxes apart at the start.
  SceneObject* rod = Object("rod", {1.2f, 0, 0});
  rod->SetActive(false);  // a joint reads its fields when it takes part
  Rigidbody* rodBody = AddBody(rod, false);
  AddBox(rod, {2, 0.2f, 0.2f});
  auto* joint = rod->AddComponent<Joint>();
  joint->connectedBody = postBody;
  joint->type = c.type;
  joint->anchor = {-1.1f, 0, 0};
  // A hinge turns about axis, here z, which lets the rod drop in the xy plane. A cone twist has
  // its axis along the rod and limits how far that axis swings.
  joint->axis = c.type == JointType::Hinge ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
  joint->swingAxis = c.type == JointType::Hinge ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  joint->lowLimit = -c.limit;
  joint->highLimit = c.limit;
  joint->swing1Limit = joint->swing2Limit = c.limit;
  rod->SetActive(true);
  Frames(150);

  Vec3 anchor = rod->transform().TransformPoint(joint->anchor);
  EXPECT_TRUE(Near(anchor, {0.1f, 0, 0}, 0.02f)) << "the joint holds";
  Vec3 along = rod->transform().rotation() * kRight;
  // The rotated x axis has length 1, so its y part is minus the sine of the drop: -0.342 gives 20
  // degrees.
  float dropped = glm::degrees(std::asin(-along.y));
  EXPECT_NEAR(dropped, c.expectedDegrees, 3.f);
  EXPECT_LT(glm::length(rodBody->velocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Physics, JointTest,
                         ::testing::Values(JointCase{"HingeStopsAtItsLimit", JointType::Hinge, 20, 20},
                                           JointCase{"ConeStopsAtItsLimit", JointType::ConeTwist, 20, 20},
                                           JointCase{"FixedHoldsTheRestPose", JointType::Fixed, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- attachment and data

TEST_F(PhysicsTest, ColliderBelongsToTheNearestBodyTakingPart) {
  SceneObject* root = Object("root", {0, 0, 0});
  Rigidbody* rootBody = AddBody(root, true);
  SceneObject* hand = Object("hand", {0, 0, 2}, 0, root);
  Rigidbody* handBody = AddBody(hand, true);
  SphereCollider* sphere = AddSphere(hand, 0.3f);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, -2}, {0, 0, 1}, 10, kAllLayers, hit));
  EXPECT_EQ(hit.rigidbody.get(), handBody);

  // Ownership passes to the next enabled body above without a step: hand, then root, then none. In
  // the last case the sphere can still be hit, as a collider with no body.
  handBody->set_enabled(false);
  EXPECT_EQ(sphere->attachedRigidbody(), rootBody);
  ASSERT_TRUE(physics.Raycast({0, 0, -2}, {0, 0, 1}, 10, kAllLayers, hit));
  EXPECT_EQ(hit.rigidbody.get(), rootBody);
  EXPECT_NEAR(hit.distance, 3.7f, 1e-3f);

  rootBody->set_enabled(false);
  EXPECT_EQ(sphere->attachedRigidbody(), nullptr);
  ASSERT_TRUE(physics.Raycast({0, 0, -2}, {0, 0, 1}, 10, kAllLayers, hit));
  EXPECT_FALSE(hit.rigidbody);
}

TEST_F(PhysicsTest, InstantiatedCopiesKeepTheDescribedFields) {
  RegisterPhysicsTypes(TypeRegistry::Global());
  auto source = std::make_unique<SceneObject>("crate");
  auto* body = source->AddComponent<Rigidbody>();
  body->set_mass(3);
  body->set_isKinematic(true);
  body->set_collisionDetectionMode(CollisionDetectionMode::Continuous);
  auto* box = source->AddComponent<BoxCollider>();
  box->set_size({1, 2, 3});
  box->set_isTrigger(true);
  box->set_center({0, 1, 0});

  SceneObject* copy = world.Instantiate(*source);
  auto* b = copy->GetComponent<Rigidbody>();
  auto* c = copy->GetComponent<BoxCollider>();
  ASSERT_TRUE(b && c);
  EXPECT_EQ(b->mass(), 3);
  EXPECT_TRUE(b->isKinematic());
  EXPECT_EQ(b->collisionDetectionMode(), CollisionDetectionMode::Continuous);
  EXPECT_EQ(c->size(), Vec3(1, 2, 3));
  EXPECT_TRUE(c->isTrigger());
  EXPECT_EQ(c->center(), Vec3(0, 1, 0));
  // No frame has run since Instantiate, so the copy must take part in physics from the moment it
  // is made.
  EXPECT_TRUE(c->inPhysics());
}

}  // namespace
}  // namespace rd::testing_physics

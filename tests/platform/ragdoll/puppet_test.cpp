#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/detail/impl.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register_physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/humanoid_rig.h"
#include "platform/ragdoll/puppet.h"
#include "platform/ragdoll/register_ragdoll.h"

namespace rd {
namespace {

const int kRagdoll = *LayerTable::Default().Find("EnemyRagdoll");

class Animation : public Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
};

struct Touch {
  int muscle;
  Collider* other;
  SceneObject* object;
  bool continuing;
};

class PuppetTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;

  World world;
  PhysicsWorld& physics = world.Service<PhysicsWorld>();
  std::vector<Touch> touches;
  Connection listening;

  HumanoidRig Build(Vec3 at) {
    SceneObject* root = world.CreateObject("enemy");
    root->transform().SetLocalPosition(at);
    HumanoidRigSettings settings;
    settings.layer = kRagdoll;
    HumanoidRig rig = BuildHumanoidRig(*root, settings);
    listening = rig.puppet->OnMuscleCollision.Subscribe([this](const MuscleCollision& m) {
      touches.push_back({m.muscleIndex, m.collision.collider, m.collision.object, m.isContinuing});
    });
    return rig;
  }
  BoxCollider* Floor() {
    SceneObject* floor = world.CreateObject("floor");
    floor->transform().SetLocalPosition({0, -0.5f, 0});
    auto* box = floor->AddComponent<BoxCollider>();
    box->set_size({40, 1, 40});
    return box;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // The ends of every joint of the rig, as each of its two bodies places them.
  static float WorstJointGap(const HumanoidRig& rig) {
    float worst = 0;
    for (const Muscle& m : rig.puppet->muscles()) {
      const Joint* j = m.joint.get();
      if (!j) continue;
      Vec3 own = j->transform().TransformPoint(j->anchor);
      const Transform& other = j->connectedBody->transform();
      Vec3 theirs = other.position() + other.rotation() * j->connectedFrame().position;
      worst = std::max(worst, glm::length(own - theirs));
    }
    return worst;
  }
};

TEST_F(PuppetTest, HumanoidRigHasElevenKinematicMusclesJoinedToTheirParents) {
  HumanoidRig rig = Build({0, 0, 0});
  const std::vector<Muscle>& muscles = rig.puppet->muscles();
  ASSERT_EQ(muscles.size(), 11u);
  EXPECT_TRUE(rig.puppet->isAlive());
  float mass = 0;
  for (size_t i = 0; i < muscles.size(); ++i) {
    const Muscle& m = muscles[i];
    ASSERT_TRUE(m.rigidbody) << m.name;
    EXPECT_EQ(m.rigidbody.get(), rig.bodies[i]);
    EXPECT_TRUE(m.rigidbody->isKinematic()) << m.name;
    EXPECT_EQ(m.rigidbody->object().layer(), kRagdoll);
    EXPECT_NE(m.rigidbody->object().GetComponent<Collider>(), nullptr) << m.name;
    mass += m.rigidbody->mass();
    if (m.parent < 0) {
      EXPECT_EQ(i, 0u);
      EXPECT_FALSE(m.joint);
      continue;
    }
    ASSERT_TRUE(m.joint) << m.name;
    EXPECT_EQ(m.joint->connectedBody.get(), muscles[static_cast<size_t>(m.parent)].rigidbody.get());
    EXPECT_EQ(m.rigidbody->object().parent(), &muscles[static_cast<size_t>(m.parent)].rigidbody->object());
  }
  EXPECT_NEAR(mass, 20, 1e-3f);
  EXPECT_EQ(rig.part(HumanoidRig::Head)->name(), "Head");

  // It stands on its root: a ray from above meets the head at 1.8, one along the ground
  // meets a shin.
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, 10, kAllLayers, hit));
  EXPECT_EQ(hit.rigidbody.get(), rig.body(HumanoidRig::Head));
  EXPECT_NEAR(hit.point.y, 1.8f, 0.01f);
  ASSERT_TRUE(physics.Raycast({-0.1f, 0.05f, -2}, {0, 0, 1}, 10, kAllLayers, hit));
  EXPECT_EQ(hit.rigidbody.get(), rig.body(HumanoidRig::LowerLegL));
}

TEST_F(PuppetTest, AliveMusclesFollowTheAnimatedPoseAndNeverTouchEachOther) {
  HumanoidRig rig = Build({0, 0, 0});
  Frames(5);
  EXPECT_TRUE(touches.empty()) << "overlapping limbs of one puppet are not contacts";

  // An animation lifts the right arm straight out to the side.
  rig.part(HumanoidRig::UpperArmR)->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.f), kForward));
  Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0.6f, 3, 0}, {0, -1, 0}, 10, kAllLayers, hit));
  EXPECT_EQ(hit.rigidbody.get(), rig.body(HumanoidRig::LowerArmR)) << "the forearm came along";
  EXPECT_NEAR(hit.point.y, 1.5f + 0.045f, 0.01f);
  EXPECT_TRUE(touches.empty());
}

// The idle pose breathes the torso's scale, and with it everything above the torso: the head
// stays where the pose puts it, at its breathed size, and no muscle is rebuilt for it.
TEST_F(PuppetTest, ABreathingPuppetsMusclesFollowThePoseWithoutARebuild) {
  HumanoidRig rig = Build({0, 0, 0});
  Frames(5);
  const uint64_t builds = physics.impl().builds;
  Transform& torso = rig.part(HumanoidRig::Torso)->transform();
  const auto* head = rig.part(HumanoidRig::Head)->GetComponent<SphereCollider>();
  ASSERT_NE(head, nullptr);
  for (int i = 1; i <= 100; ++i) {
    const float s = 1.0f + 0.015f * std::sin(0.2f * static_cast<float>(i));
    torso.SetLocalScale(Vec3(s));
    Frames(1);
    const Vec3 centre = head->transform().TransformPoint(head->center());
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(centre + Vec3(0, 3, 0), {0, -1, 0}, 10, kAllLayers, hit));
    EXPECT_EQ(hit.rigidbody.get(), rig.body(HumanoidRig::Head));
    // Within the quarter percent an animated body's shapes may lag its scale.
    EXPECT_NEAR(hit.point.y, centre.y + head->radius() * s, 1e-4f + 3e-3f * 0.25f) << "frame " << i;
  }
  EXPECT_EQ(physics.impl().builds, builds) << "no muscle rebuilt";
  EXPECT_TRUE(touches.empty());
}

TEST_F(PuppetTest, KilledPuppetFallsLimpAndComesToRestOnTheFloor) {
  Floor();
  HumanoidRig rig = Build({0, 0.5f, 0});
  auto* animation = rig.part(HumanoidRig::Pelvis)->parent()->AddComponent<Animation>();
  rig.puppet->animation = animation;
  Frames(5);
  const float standing = rig.part(HumanoidRig::Pelvis)->transform().position().y;
  EXPECT_NEAR(standing, 1.45f, 1e-4f) << "alive, nothing falls";

  rig.puppet->Kill();
  EXPECT_FALSE(rig.puppet->isAlive());
  EXPECT_FALSE(animation->enabled());
  for (Rigidbody* b : rig.bodies) EXPECT_FALSE(b->isKinematic());

  Frames(250);
  const Vec3 lying = rig.part(HumanoidRig::Pelvis)->transform().position();
  Frames(50);
  EXPECT_LT(lying.y, 0.4f) << "collapsed";
  EXPECT_LT(glm::length(rig.part(HumanoidRig::Pelvis)->transform().position() - lying), 0.05f) << "at rest";
  for (size_t i = 0; i < rig.bodies.size(); ++i) {
    Rigidbody* b = rig.bodies[i];
    EXPECT_GT(b->worldCenterOfMass().y, 0) << rig.parts[i]->name() << " sank into the floor";
    EXPECT_LT(glm::length(b->velocity()), 0.3f) << rig.parts[i]->name() << " still moving";
  }
  EXPECT_LT(WorstJointGap(rig), 0.05f) << "the joints hold";
  ASSERT_FALSE(touches.empty());
  for (const Touch& t : touches) EXPECT_EQ(t.object->name(), "floor");

  rig.puppet->Kill();  // a dead puppet is killed again without effect
  Frames(5);
  EXPECT_LT(WorstJointGap(rig), 0.05f);
}

TEST_F(PuppetTest, ALimpPuppetAtRestFallsAsleepAndABlowWakesIt) {
  Floor();
  HumanoidRig rig = Build({0, 0, 0});
  Frames(2);
  rig.puppet->Kill();
  Frames(400);
  for (size_t i = 0; i < rig.bodies.size(); ++i) EXPECT_TRUE(rig.bodies[i]->IsSleeping()) << rig.parts[i]->name();

  const Vec3 before = rig.part(HumanoidRig::Pelvis)->transform().position();
  SceneObject* ball = world.CreateObject("ball");
  ball->transform().SetLocalPosition(before + Vec3(0, 2, 0));
  ball->AddComponent<SphereCollider>()->set_radius(0.3f);
  ball->AddComponent<Rigidbody>()->set_mass(30);
  Frames(60);
  EXPECT_GT(glm::length(rig.part(HumanoidRig::Pelvis)->transform().position() - before), 0.01f)
      << "the falling ball should have woken and moved the body";
}

// The game's own ragdoll switch turns the bodies dynamic without killing the puppet, so the
// puppet's settling never runs: the physics must let the limp rig sleep by itself, or every
// fallen enemy keeps trembling (and costing a full step) for as long as the level lasts.
TEST_F(PuppetTest, ARigTurnedLimpBodyByBodySleepsAtRest) {
  Floor();
  HumanoidRig rig = Build({0, 0, 0});
  Frames(2);
  for (Rigidbody* b : rig.bodies) b->set_isKinematic(false);
  Frames(600);
  for (size_t i = 0; i < rig.bodies.size(); ++i) EXPECT_TRUE(rig.bodies[i]->IsSleeping()) << rig.parts[i]->name();
}

// A limp rig knocked down lies still about half a second after it lands and then sleeps: its
// round limbs do not roll to and fro between their joint limits for seconds (a dead body
// creeping on the floor), whichever way the blow threw it.
TEST_F(PuppetTest, AKnockedDownRigSleepsSoonAfterItLands) {
  struct Blow {
    const char* name;
    Vec3 from;  // the blast's centre, relative to the feet
    float strength;
  };
  const Blow blows[] = {
      {"hard, left", {-0.3f, 1, 0.5f}, 10}, {"hard, middle", {0, 1, 0.5f}, 10}, {"hard, right", {0.3f, 1, 0.5f}, 10},
      {"soft, left", {-0.3f, 1.2f, 0.5f}, 6}, {"soft, middle", {0, 1.2f, 0.5f}, 6}, {"soft, right", {0.3f, 1.2f, 0.5f}, 6},
  };
  Floor()->set_size({100, 1, 40});
  float x = -42;
  for (const Blow& blow : blows) {
    SCOPED_TRACE(blow.name);
    const Vec3 feet{x += 12, 0, 0};
    HumanoidRig rig = Build(feet);
    Frames(2);
    // As the game kills: every muscle turned dynamic, then blasted away.
    for (Rigidbody* b : rig.bodies) b->set_isKinematic(false);
    for (Rigidbody* b : rig.bodies) b->AddExplosionForce(blow.strength, feet + blow.from, 2, 0.4f, ForceMode::VelocityChange);
    int landed = -1;
    int asleep = -1;
    for (int step = 0; step < 500 && asleep < 0; ++step) {
      Frames(1);
      bool slow = true, low = false, sleeping = true;
      for (Rigidbody* b : rig.bodies) {
        slow = slow && glm::length(b->velocity()) < 0.3f;
        low = low || b->worldCenterOfMass().y < 0.15f;
        sleeping = sleeping && b->IsSleeping();
      }
      if (!(slow && low)) landed = -1;
      else if (landed < 0) landed = step;
      if (sleeping) asleep = step;
    }
    ASSERT_GE(asleep, 0) << "never slept";
    ASSERT_GE(landed, 0);
    EXPECT_LE(asleep - landed, 50) << "lay creeping " << (asleep - landed) * kFrame << " s after landing";
  }
}

// A fully weighted dead puppet holds the pose it died in while it topples; a limp one, or
// one whose weight has faded, folds up.
struct WeightCase {
  const char* name;
  PuppetStateSettings settings;
  bool keepsPose;
};
void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

class MuscleWeightTest : public PuppetTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(MuscleWeightTest, WeightDecidesWhetherTheDeadKeepTheirPose) {
  const WeightCase& c = GetParam();
  Floor();
  HumanoidRig rig = Build({0, 0, 0});
  Frames(2);
  std::vector<Quat> pose;
  for (const Muscle& m : rig.puppet->muscles())
    pose.push_back(m.parent < 0 ? kIdentity
                                : glm::inverse(rig.bodies[static_cast<size_t>(m.parent)]->rotation()) * m.rigidbody->rotation());
  rig.puppet->Kill(c.settings);
  EXPECT_EQ(rig.puppet->muscleWeight(), c.settings.killDuration > 0 ? 1 : c.settings.deadMuscleWeight);
  rig.body(HumanoidRig::Torso)->AddForce({0, 0, 30}, ForceMode::Impulse);
  Frames(75);
  EXPECT_EQ(rig.puppet->muscleWeight(), c.settings.deadMuscleWeight);
  EXPECT_LT(rig.part(HumanoidRig::Pelvis)->transform().position().y, 0.6f) << "it fell over";
  float worst = 0;
  for (const Muscle& m : rig.puppet->muscles()) {
    if (m.parent < 0) continue;
    Quat now = glm::inverse(rig.bodies[static_cast<size_t>(m.parent)]->rotation()) * m.rigidbody->rotation();
    worst = std::max(worst, AngleBetween(now, pose[&m - rig.puppet->muscles().data()]));
  }
  if (c.keepsPose)
    EXPECT_LT(worst, 10);
  else
    EXPECT_GT(worst, 20);
}

INSTANTIATE_TEST_SUITE_P(Ragdoll, MuscleWeightTest,
                         ::testing::Values(WeightCase{"Stiff", {0, 1, false}, true},
                                           WeightCase{"Limp", {0, 0, false}, false},
                                           WeightCase{"FadesToLimp", {0.3f, 0, false}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PuppetTest, MuscleContactIsFreshOnItsFirstStepAndContinuingAfter) {
  Build({0, 0, 0});
  SceneObject* arm = world.CreateObject("arm");
  arm->transform().SetLocalPosition({1, 1.7f, 0});
  auto* armBody = arm->AddComponent<Rigidbody>();
  armBody->set_isKinematic(true);
  auto* armBox = arm->AddComponent<BoxCollider>();
  armBox->set_size({0.1f, 0.1f, 0.1f});
  Frames(2);

  auto swingTo = [&](float x, int frames) {
    armBody->MovePosition({x, 1.7f, 0});
    Frames(frames);
  };
  swingTo(0.1f, 1);  // into the head (radius 0.11 about x = 0)
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].muscle, HumanoidRig::Head);
  EXPECT_EQ(touches[0].other, armBox);
  EXPECT_EQ(touches[0].object, arm);
  EXPECT_FALSE(touches[0].continuing);
  Frames(3);
  ASSERT_EQ(touches.size(), 4u);
  for (size_t i = 1; i < touches.size(); ++i) EXPECT_TRUE(touches[i].continuing) << i;

  swingTo(1, 3);
  EXPECT_EQ(touches.size(), 4u);
  swingTo(0.1f, 1);
  ASSERT_EQ(touches.size(), 5u);
  EXPECT_FALSE(touches[4].continuing) << "a new touch starts fresh";
}

TEST_F(PuppetTest, InstantiatedRigIsAPuppetOfItsOwnParts) {
  RegisterPhysicsTypes(TypeRegistry::Global());
  RegisterRagdollTypes(TypeRegistry::Global());
  TypeRegistry::Global().Register<Animation>("PuppetTestAnimation");
  HumanoidRig rig = Build({0, 0, 0});
  SceneObject* copy = world.Instantiate(rig.puppet->object());
  auto* puppet = copy->GetComponent<Puppet>();
  ASSERT_NE(puppet, nullptr);
  ASSERT_EQ(puppet->muscles().size(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    const Muscle& m = puppet->muscles()[i];
    EXPECT_NE(m.rigidbody.get(), rig.bodies[i]);
    EXPECT_EQ(m.rigidbody->object().name(), rig.parts[i]->name());
    if (m.joint) {
      EXPECT_EQ(m.joint->connectedBody.get(), puppet->muscles()[static_cast<size_t>(m.parent)].rigidbody.get());
    }
  }
  copy->transform().SetLocalPosition({5, 0, 0});
  puppet->Kill();
  rig.puppet->Kill();
  Frames(20);
  EXPECT_LT(WorstJointGap(rig), 0.05f);
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {

// Each muscle is kept from the other ten; destroying a puppet, alive or dead, takes its
// pairs away with it and leaves the other puppets' pairs and an outsider's alone.
TEST_F(PuppetTest, DestroyingPuppetsLeavesNoIgnoredPairBehind) {
  std::vector<HumanoidRig> rigs;
  for (int i = 0; i < 3; ++i) rigs.push_back(Build({3.f * static_cast<float>(i), 0, 0}));
  SceneObject* outsider = world.CreateObject("blade");
  auto* blade = outsider->AddComponent<SphereCollider>();
  for (const HumanoidRig& rig : rigs)
    physics.IgnoreCollision(*blade, *rig.part(HumanoidRig::Head)->GetComponent<Collider>());
  Frames(1);
  auto counts = [](const HumanoidRig& rig) {
    std::vector<int> n;
    for (SceneObject* part : rig.parts) n.push_back(part->GetComponent<Collider>()->ignoredCount());
    return n;
  };
  std::vector<int> alive(kHumanoidMuscleCount, kHumanoidMuscleCount - 1);
  alive[HumanoidRig::Head] += 1;  // and the blade
  EXPECT_EQ(counts(rigs[2]), alive);
  EXPECT_EQ(blade->ignoredCount(), 3);

  rigs[1].puppet->Kill();
  Frames(2);
  world.Destroy(&rigs[0].puppet->object());
  world.Destroy(&rigs[1].puppet->object());
  Frames(1);
  EXPECT_EQ(blade->ignoredCount(), 1);
  EXPECT_EQ(counts(rigs[2]), alive);
  EXPECT_TRUE(physics.GetIgnoreCollision(*blade, *rigs[2].part(HumanoidRig::Head)->GetComponent<Collider>()));

  world.Destroy(&rigs[2].puppet->object());
  Frames(1);
  EXPECT_EQ(blade->ignoredCount(), 0);
  EXPECT_EQ(physics.colliderCount(), 1);
}

// Bodies and joints leave Bullet's lists in constant time by the place each keeps there; in
// whatever order puppets go, alive or limp, every remaining entry still knows its place and
// the rest keep simulating.
TEST_F(PuppetTest, PuppetsGoingInAnyOrderLeaveThePhysicsListsWhole) {
  Floor();
  std::vector<HumanoidRig> rigs;
  for (int i = 0; i < 5; ++i) rigs.push_back(Build({3.f * static_cast<float>(i), 0, 0}));
  rigs[1].puppet->Kill();
  rigs[3].puppet->Kill();
  Frames(2);
  auto& dynamics = physics.impl().dynamics;
  int left = 5;
  for (int gone : {3, 0, 4, 1}) {
    SCOPED_TRACE(gone);
    world.Destroy(&rigs[static_cast<size_t>(gone)].puppet->object());
    Frames(1);
    --left;
    ASSERT_EQ(dynamics.getNumConstraints(), left * (kHumanoidMuscleCount - 1));
    for (int i = 0; i < dynamics.getNumConstraints(); ++i) EXPECT_EQ(dynamics.getConstraint(i)->getUserConstraintId(), i);
    const auto& bodies = dynamics.getNonStaticRigidBodies();
    ASSERT_EQ(bodies.size(), left * kHumanoidMuscleCount);
    for (int i = 0; i < bodies.size(); ++i) EXPECT_EQ(bodies[i]->getUserIndex2(), i);
  }
  const Vec3 head = rigs[2].part(HumanoidRig::Head)->transform().position();
  rigs[2].puppet->Kill();
  Frames(50);
  EXPECT_LT(rigs[2].part(HumanoidRig::Head)->transform().position().y, head.y - 0.3f) << "the last one falls limp";
}

// Standing on the floor is one touch per foot, not one report per foot per step; a touch
// with a body keeps reporting (the fresh-then-continuing test above).
TEST_F(PuppetTest, AStandingPuppetReportsTheFloorOncePerFoot) {
  BoxCollider* floor = Floor();
  Build({0, 0, 0});
  Frames(20);
  int fresh = 0;
  for (const Touch& t : touches) {
    EXPECT_EQ(t.other, floor);
    EXPECT_FALSE(t.continuing) << "muscle " << t.muscle;
    fresh += !t.continuing;
  }
  EXPECT_GE(fresh, 2) << "both feet";
  EXPECT_LE(fresh, 4);
}

// Nobody listening to the puppet: its muscles' contact steps are not listened to either.
TEST_F(PuppetTest, MusclesAreListenedToOnlyWhileThePuppetIs) {
  HumanoidRig rig = Build({0, 0, 0});
  Rigidbody* head = rig.body(HumanoidRig::Head);
  Frames(1);
  EXPECT_EQ(head->OnContactStep.SubscriberCount(), 1u);
  listening.Disconnect();
  Frames(1);
  EXPECT_EQ(head->OnContactStep.SubscriberCount(), 0u);
  Connection again = rig.puppet->OnMuscleCollision.Subscribe([](const MuscleCollision&) {});
  Frames(1);
  EXPECT_EQ(head->OnContactStep.SubscriberCount(), 1u);
}

// Every muscle-collision handler runs though another throws (anything) or destroys the
// puppet's object; the errors are logged with the puppet (named as its object).
TEST_F(PuppetTest, AFailingMuscleCollisionHandlerFailsAlone) {
  log::LogCapture cap;
  HumanoidRig rig = Build({0, 0, 0});
  std::vector<Connection> handlers;
  handlers.push_back(rig.puppet->OnMuscleCollision.Subscribe([](const MuscleCollision&) { throw std::runtime_error("no arm"); }));
  handlers.push_back(rig.puppet->OnMuscleCollision.Subscribe([](const MuscleCollision&) { throw "a string"; }));
  handlers.push_back(rig.puppet->OnMuscleCollision.Subscribe([&](const MuscleCollision&) { world.Destroy(&rig.puppet->object()); }));
  int after = 0;
  handlers.push_back(rig.puppet->OnMuscleCollision.Subscribe([&](const MuscleCollision&) { ++after; }));
  SceneObject* arm = world.CreateObject("arm");
  arm->transform().SetLocalPosition({0.1f, 1.7f, 0});  // in the head
  arm->AddComponent<Rigidbody>()->set_isKinematic(true);
  arm->AddComponent<BoxCollider>()->set_size({0.1f, 0.1f, 0.1f});
  Frames(3);
  ASSERT_EQ(touches.size(), 1u) << "one step of contact, then the puppet was gone";
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(cap.ErrorContains("OnMuscleCollision of enemy: no arm"));
  EXPECT_TRUE(cap.ErrorContains("OnMuscleCollision of enemy: unknown error"));
  EXPECT_EQ(cap.errors.size(), 2u);
}

}  // namespace
}  // namespace rd

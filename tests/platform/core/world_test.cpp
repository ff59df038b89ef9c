/*
 * Steps small worlds through a few frames and checks how failures are contained, what reparenting
 * does to pose and active state, how Euler angles map to rotations, and when services live and
 * die. The behaviours defined here are probes that throw, count frames or look up a service, and
 * the tests read the traces they leave. The service types log their destruction to one global
 * list, which its test clears before relying on it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/log/log.h"

namespace rd {
namespace {

struct Thrower : Behaviour {
  void OnFrame() override { throw std::runtime_error("bad data"); }
};
struct Counter : Behaviour {
  int frames = 0;
  void OnFrame() override { ++frames; }
};

TEST(WorldTest, AThrowingCallbackFailsAloneAndIsLoggedWithItsPlace) {
  World world;
  log::LogCapture cap;
  world.CreateObject("Thrower")->AddComponent<Thrower>();
  auto* c = world.CreateObject("Counter")->AddComponent<Counter>();
  world.Step(0.016);
  world.Step(0.016);
  EXPECT_EQ(c->frames, 2);
  // One error for each of the two steps: a behaviour that throws stays in the loop and is called
  // again on the next frame.
  ASSERT_EQ(cap.errors.size(), 2u);
  EXPECT_NE(cap.errors[0].find("Thrower"), std::string::npos);
  EXPECT_NE(cap.errors[0].find("bad data"), std::string::npos);
}

TEST(WorldTest, ThrowingAnythingFromAHookOrACallbackNeverEscapesTheFrame) {
  struct ThrowsAnything : Behaviour {
    // An int does not derive from std::exception, so a handler that catches only that type would
    // let it through.
    void OnFrame() override { throw 3; }
  };
  const std::function<void()> failures[] = {[] { throw std::runtime_error("hook failed"); }, [] { throw 7; }};
  for (const auto& fail : failures) {
    World world;
    log::LogCapture cap;
    world.CreateObject("Thrower")->AddComponent<ThrowsAnything>();
    auto* c = world.CreateObject("Counter")->AddComponent<Counter>();
    int after = 0;
    world.AddHook(Phase::AfterUpdate, fail);
    world.AddHook(Phase::AfterUpdate, [&] { ++after; });
    EXPECT_NO_THROW(world.Step(0.016));
    EXPECT_NO_THROW(world.Step(0.016));
    EXPECT_EQ(c->frames, 2);
    EXPECT_EQ(after, 2);
    // Two steps times two failures, one from the behaviour and one from the hook, give four.
    EXPECT_EQ(cap.errors.size(), 4u);
  }
}

TEST(WorldTest, ReparentingKeepsTheWorldPoseAndFollowsTheNewParentsState) {
  World world;
  auto* parent = world.CreateObject("parent");
  parent->transform().SetLocalPosition(Vec3(10, 0, 0));
  parent->transform().SetLocalRotation(FromEuler(Vec3(0, 90, 0)));
  auto* child = world.CreateObject("child");
  child->transform().SetLocalPosition(Vec3(1, 2, 3));
  auto* c = child->AddComponent<Counter>();
  parent->SetActive(false);
  // Without a second argument the world pose is kept: under a parent at (10, 0, 0) turned 90 about
  // up, the local position must become about (-3, 2, -9) for the child to stay at (1, 2, 3).
  child->SetParent(parent);
  EXPECT_FALSE(c->isActiveAndEnabled());
  Vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  parent->SetActive(true);
  EXPECT_TRUE(c->isActiveAndEnabled());
  // Passing false keeps the local values instead, and without a parent those are the world values.
  child->SetParent(nullptr, false);
  EXPECT_EQ(child->transform().position(), child->transform().localPosition());
}

TEST(WorldTest, EulerAnglesRoundTripInTheGamesConventions) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{0, 90, 0}, {1, 0, 0}},   // heading 90 is world right
      {{0, 180, 0}, {0, 0, -1}},
      {{30, 0, 0}, {0, -0.5f, 0.8660254f}},  // positive pitch looks down
  };
  for (const Case& c : cases) {
    Quat q = FromEuler(c.euler);
    Vec3 f = q * kForward;
    EXPECT_NEAR(f.x, c.forward.x, 1e-5);
    EXPECT_NEAR(f.y, c.forward.y, 1e-5);
    EXPECT_NEAR(f.z, c.forward.z, 1e-5);
    Vec3 back = ToEuler(q);
    // Several angle triples describe one rotation, for example (0, 180, 0) and (180, 0, 180), so
    // the rotations are compared and not the angles.
    Quat again = FromEuler(back);
    EXPECT_LT(AngleBetween(q, again), 1e-2f);
    Quat look = LookRotation(c.forward);
    EXPECT_LT(AngleBetween(look * kForward, c.forward), 1e-2f);
  }
}

// The turns are applied roll first, then pitch, then yaw, whichever of them are zero.
TEST(WorldTest, EulerAnglesAreTheProductOfTheirAxisTurns) {
  const Vec3 cases[] = {
      {0, 0, 0},   {-0.0f, 0, 0}, {0, 0, -0.0f}, {25, 0, 0},  {0, -40, 0}, {0, 0, 15},
      {30, 60, 0}, {0, 60, -20},  {-35, 0, 15},  {10, 20, 30}, {-70, 190, 400},
  };
  for (const Vec3& d : cases) {
    const Vec3 r = glm::radians(d);
    const Quat expected =
        glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
    const Quat q = FromEuler(d);
    // The components must be equal, sign included: a shortcut for zero angles has to give the same
    // floats as the full product, and -q fails although it turns like q.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i], expected[i]) << d.x << ", " << d.y << ", " << d.z << " [" << i << "]";
  }
}

std::vector<std::string> g_serviceLog;
struct FirstService {
  explicit FirstService(World&) {}
  ~FirstService() { g_serviceLog.push_back("first"); }
};
struct SecondService {  // needs the first, which is so created before it
  explicit SecondService(World& w) { w.Service<FirstService>(); }
  ~SecondService() { g_serviceLog.push_back("second"); }
};
struct ReadsServiceOnDestroyed : Behaviour {
  void OnDestroyed() override {
    // FindService does not create what is absent, so the entry tells whether the service is still
    // alive at this moment.
    g_serviceLog.push_back(world().FindService<FirstService>() ? "scene, service there" : "scene, service gone");
  }
};

TEST(WorldTest, ServicesBelongToTheirWorldAndGoAfterItsScenesNewestFirst) {
  g_serviceLog.clear();
  {
    World world;
    world.CreateObject("reader")->AddComponent<ReadsServiceOnDestroyed>();
    EXPECT_EQ(world.FindService<FirstService>(), nullptr);
    SecondService& second = world.Service<SecondService>();
    EXPECT_EQ(&world.Service<SecondService>(), &second);
    EXPECT_EQ(world.FindService<const SecondService>(), &second);
    FirstService* first = world.FindService<FirstService>();
    ASSERT_NE(first, nullptr);
    {
      World other;
      EXPECT_EQ(other.FindService<FirstService>(), nullptr);
      EXPECT_NE(&other.Service<FirstService>(), first);
    }
    EXPECT_EQ(world.FindService<FirstService>(), first);
    // The inner world's own FirstService has just logged "first" as it went, and that entry must
    // not mix with the outer world's teardown.
    g_serviceLog.clear();
  }
  EXPECT_EQ(g_serviceLog, (std::vector<std::string>{"scene, service there", "second", "first"}));
}

}  // namespace
}  // namespace rd

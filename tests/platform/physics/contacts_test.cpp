// When a touch begins and ends, and how contact-step handlers fail.

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/log/log.h"
#include "physics_fixture.h"

namespace rd::testing_physics {
namespace {

// A trigger left and entered again a step or two later is entered again: nothing of the
// first overlap may survive the step that ends it.
TEST_F(PhysicsTest, ABodyLeavingATriggerAndComingBackSoonIsReportedEnteringAgain) {
  struct Case {
    const char* name;
    bool box;                 // the mover is a box of half size 0.25, else a sphere of radius 0.25
    std::vector<float> path;  // the mover's x, one physics step each
    int entries;
  };
  // The trigger spans x in [-0.5, 0.5].
  const Case cases[] = {
      {"out and back", false, {-2, 0, -2, 0}, 2},
      {"out for two steps", false, {-2, 0, -1, -2, 0}, 2},
      {"sphere just clear and back", false, {-2, 0.4f, 0.76f, 0.4f}, 2},
      {"box just clear and back", true, {-2, 0.4f, 0.76f, 0.4f}, 2},
      {"box a few millimetres clear and back", true, {-2, 0.4f, 0.755f, 0.4f}, 2},
      {"brushing the edge stays one touch", false, {-2, 0.4f, 0.74f, 0.4f}, 1},
      {"through and back through", false, {-2, 2, -2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* zone = Object("zone", {0, 0, 0});
    AddBox(zone, {1, 1, 1}, true);
    auto* probe = zone->AddComponent<CallbackProbe>();
    SceneObject* mover = Object("mover", {c.path[0], 0, 0});
    if (c.box)
      AddBox(mover, Vec3(0.5f));
    else
      AddSphere(mover, 0.25f);
    Rigidbody* body = AddBody(mover, true);
    Frames(1);
    for (float x : c.path) {
      body->MovePosition({x, 0, 0});
      Frames(1);
    }
    EXPECT_EQ(static_cast<int>(probe->triggers.size()), c.entries);
    world.Destroy(zone);
    world.Destroy(mover);
    Frames(1);
  }
}

// A touch begins at a separation of a millimetre or less (a resting contact's points sit a
// little apart), and not beyond it.
TEST_F(PhysicsTest, ATouchBeginsWithinAMillimetreOfSeparation) {
  struct Case {
    float gap;  // metres between the sphere and the floor; negative overlaps
    bool touches;
  };
  for (const Case& c : {Case{-0.01f, true}, Case{0, true}, Case{0.0009f, true}, Case{0.0011f, false},
                        Case{0.005f, false}}) {
    SCOPED_TRACE(c.gap);
    BoxCollider* floor = Floor();
    auto* probe = floor->object().AddComponent<CallbackProbe>();
    SceneObject* ball = Object("ball", {0, 0.5f + c.gap, 0});
    AddSphere(ball, 0.5f);
    AddBody(ball, true);
    Frames(3);
    EXPECT_EQ(probe->contacts.size(), c.touches ? 1u : 0u);
    world.Destroy(&floor->object());
    world.Destroy(ball);
    Frames(1);
  }
}

// Every contact-step handler runs though another throws (anything) or destroys the body's
// object; the errors are logged with the body and the moment.
TEST_F(PhysicsTest, AFailingContactStepHandlerFailsAlone) {
  log::LogCapture cap;
  Floor();
  SceneObject* crate = Object("crate", {0, 0.5f, 0});
  Rigidbody* body = AddBody(crate, true);
  AddBox(crate, {1, 1, 1});
  int before = 0, after = 0;
  std::vector<Connection> handlers;
  handlers.push_back(body->OnContactStep.Subscribe([&](const Collision&, bool) { ++before; }));
  handlers.push_back(body->OnContactStep.Subscribe([](const Collision&, bool) { throw std::runtime_error("bad crate"); }));
  handlers.push_back(body->OnContactStep.Subscribe([](const Collision&, bool) { throw 7; }));
  handlers.push_back(body->OnContactStep.Subscribe([&](const Collision&, bool continuing) {
    if (continuing) world.Destroy(crate);
  }));
  handlers.push_back(body->OnContactStep.Subscribe([&](const Collision&, bool) { ++after; }));
  Frames(1);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(cap.ErrorContains("OnContactStep of crate: bad crate"));
  EXPECT_TRUE(cap.ErrorContains("OnContactStep of crate: unknown error"));
  Frames(3);
  EXPECT_EQ(before, 2) << "the second step's handlers all ran, then the crate was gone";
  EXPECT_EQ(after, 2);
  EXPECT_EQ(cap.errors.size(), 4u);
}

}  // namespace
}  // namespace rd::testing_physics

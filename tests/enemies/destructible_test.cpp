// Breakable props: which contacts break them, what the break changes, the blast on the
// pieces, the signal and the wired calls, and the crate that breaks on a trigger.

#include "enemies/destructible.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/crash_crate.h"
#include "platform/core/registry.h"
#include "platform/physics/collision.h"
#include "platform/render/mesh_renderer.h"
#include "tests/platform/physics/physics_fixture.h"

namespace rd {
namespace {

constexpr int kPlayer = 1;
constexpr int kEnemy = 3;
constexpr int kPieces = 5;  // "PhysicPropsPieces"
constexpr int kProps = 8;

// A wired call reaches its target by method name and passes no arguments, so the listener finds
// the list to write to through this pointer. It is set only while a DestructibleTest lives, and
// Record uses it unchecked.
std::vector<std::string>* g_order = nullptr;

// The target of a prop's wired destruction call.
class BreakListener : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    // The string is what a WiredCall looks up; it must match the name given in the fixture's call
    // list.
    f.Op("Record", &BreakListener::Record);
  }
  void Record() { g_order->push_back("wired call"); }
};

// One crate without gravity, with an intact form, a hidden fractured form and two loose pieces.
// The static signal and the wired call both append to the same list, so a test can compare their
// order as well as their number.
class DestructibleTest : public testing_physics::PhysicsTest {
 protected:
  DestructibleTest() {
    TypeRegistry::Global().Register<BreakListener>("BreakListener");
    g_order = &order;
    signal = Destructible::OnDestroed.Subscribe([this] { order.push_back("OnDestroed"); });
    // Without gravity a piece moves only if the blast pushes it, so the velocity checks can
    // compare with exactly zero.
    world.Service<PhysicsWorld>().set_gravity(Vec3(0));

    SceneObject* root = Object("Crate", {0, 0.5f, 0}, kProps);
    body = AddBody(root, false);
    AddBox(root, {1, 1, 1});
    prop = root->AddComponent<Destructible>();
    whole = Object("Whole", {0, 0, 0}, kProps, root);
    fractured = Object("Fractured", {0, 0, 0}, kProps, root);
    near = Piece({0.5f, 0, 0});
    // Hit touches at x = 0, so the x offset of 5.5 alone puts this piece beyond the blast's reach
    // of 5, while the other piece lies well inside it.
    far = Piece({5.5f, 0, 0});
    fractured->SetActive(false);
    prop->wholeCrate = whole;
    prop->fracturedCrate = fractured;
    prop->_rigidbody = body;
    prop->collisionLayer = MaskOf(kPlayer) | MaskOf(kEnemy);
    auto* listener = Object("Listener", {0, 0, 0})->AddComponent<BreakListener>();
    prop->DestructionEvent.calls.push_back(WiredCall{listener, "Record"});
  }
  // Runs before the members are destroyed, so the pointer never outlives the list it points to.
  ~DestructibleTest() override { g_order = nullptr; }

  Rigidbody* Piece(Vec3 at) {
    SceneObject* piece = Object("Piece", at, kPieces, fractured);
    AddBox(piece, {0.3f, 0.3f, 0.3f});
    Rigidbody* b = AddBody(piece, false);
    b->set_useGravity(false);
    return b;
  }
  // A contact from an object on `layer`, first touching at the crate's lower corner.
  void Hit(int layer) {
    // The contact is handed straight to OnContact without a physics step. The hitter has neither a
    // collider nor a body, so its layer is all that can qualify it.
    SceneObject* other = Object("Hitter", {0, 0, -2}, layer);
    Collision c;
    c.object = other;
    c.contactCount = 1;
    c.points[0].point = {0, 0, -0.5f};
    prop->OnContact(c);
  }

  std::vector<std::string> order;
  // Declared after the list and so destroyed before it; the subscribed lambda appends to that
  // list.
  Connection signal;
  Destructible* prop = nullptr;
  Rigidbody* body = nullptr;
  SceneObject* whole = nullptr;
  SceneObject* fractured = nullptr;
  Rigidbody* near = nullptr;
  Rigidbody* far = nullptr;
};

TEST_F(DestructibleTest, ABodyOutsideTheMaskChangesNothing) {
  Frames(1);
  // The crate's own layer is not in its mask of player and enemy, so the hit must be ignored
  // whole: no swap, no kinematic body, no signal.
  Hit(kProps);
  EXPECT_TRUE(whole->activeSelf());
  EXPECT_FALSE(fractured->activeSelf());
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(order.empty());
}

TEST_F(DestructibleTest, AQualifyingHitSwapsTheFormsBlastsThePiecesThenSignalsThenCalls) {
  Frames(1);
  Hit(kPlayer);
  EXPECT_FALSE(whole->activeSelf());
  EXPECT_TRUE(fractured->activeSelf());
  EXPECT_TRUE(body->isKinematic());
  // The contact is at x = 0, z = -0.5 and the piece lies to the positive side of it on both axes,
  // which fixes the signs expected below.
  const Vec3 push = near->velocity();
  EXPECT_GT(push.x, 0) << "away from the contact point";
  EXPECT_GT(push.z, 0) << "away from the contact point";
  EXPECT_GT(push.y, 0) << "slightly upward";
  EXPECT_EQ(far->velocity(), Vec3(0)) << "a piece more than 5 away is not pushed";
  EXPECT_EQ(order, (std::vector<std::string>{"OnDestroed", "wired call"}));
}

TEST_F(DestructibleTest, ABlastIsAVelocityChangeOfStrengthTenOverFiveUnits) {
  Frames(1);
  // A plain impulse of 10 would give a mass of 50 a speed of only 0.2, far under the lower bound
  // below, so the test tells the two kinds of push apart.
  near->set_mass(50);
  Hit(kEnemy);
  // Velocity change: the mass does not matter; 10 at the centre falling to 0 at 5.
  const float speed = glm::length(near->velocity());
  // The piece is less than 1 away from the contact, so the linear falloff alone would leave more
  // than 10 * (1 - 1/5) = 8. The bounds are kept loose around that.
  EXPECT_GT(speed, 5);
  EXPECT_LT(speed, 10);
}

// The component keeps no broken state that stops a second break: a contact on an already fractured
// crate signals and calls again, so listeners must cope with repeats.
TEST_F(DestructibleTest, EveryLaterQualifyingContactBreaksItAgain) {
  Frames(1);
  Hit(kPlayer);
  Hit(kEnemy);
  EXPECT_EQ(order, (std::vector<std::string>{"OnDestroed", "wired call", "OnDestroed", "wired call"}));
}

TEST_F(DestructibleTest, TestSwapsTheFormsWithoutBlastOrSignal) {
  Frames(1);
  prop->Test();
  EXPECT_FALSE(whole->activeSelf());
  EXPECT_TRUE(fractured->activeSelf());
  EXPECT_TRUE(body->isKinematic());
  EXPECT_EQ(near->velocity(), Vec3(0));
  EXPECT_TRUE(order.empty());
}

TEST_F(DestructibleTest, AKinematicPlayerSweptIntoThePropBreaksIt) {
  SceneObject* player = Object("Player", {0, 0.5f, -3}, kPlayer);
  AddSphere(player, 0.4f);
  Rigidbody* mover = AddBody(player, true);
  Frames(1);
  // The player advances 0.2 a frame from z = -3. With a radius of 0.4 it first overlaps the
  // crate's face at z = -0.5 on step 11, at z = -0.8. The loop ends as soon as the crate breaks,
  // and 20 steps is the limit.
  for (int i = 1; i <= 20 && whole->activeSelf(); ++i) {
    mover->MovePosition({0, 0.5f, -3 + 0.2f * i});
    Frames(1);
  }
  EXPECT_FALSE(whole->activeSelf());
  EXPECT_EQ(order.front(), "OnDestroed");
}

// Here the intact form is a renderer on the same object as the trigger box and the script. A break
// therefore disables those two components and leaves the object itself active, as the parent of
// the pieces.
class CrashCrateTest : public testing_physics::PhysicsTest {
 protected:
  CrashCrateTest() {
    world.Service<PhysicsWorld>().set_gravity(Vec3(0));
    SceneObject* root = Object("CrashCrate", {0, 0.5f, 0}, kProps);
    renderer = root->AddComponent<MeshRenderer>();
    box = AddBox(root, {1, 1, 1}, true);
    crate = root->AddComponent<CrashCrate>();
    fractured = Object("Pieces", {0, 0, 0}, kProps, root);
    // The piece sits at positive z and the entering body comes from negative z, so a push away
    // from that body shows as a positive z velocity.
    SceneObject* piece = Object("Piece", {0, 0, 0.3f}, kPieces, fractured);
    AddBox(piece, {0.3f, 0.3f, 0.3f});
    piece_body = AddBody(piece, false);
    piece_body->set_useGravity(false);
    fractured->SetActive(false);
    crate->wholeCrate = renderer;
    crate->boxCollider = box;
    crate->fracturedCrate = fractured;
    crate->collisionLayer = MaskOf(kPlayer);
  }
  Collider* Entering(int layer, bool withBody) {
    SceneObject* o = Object("Entering", {0, 0.5f, -0.8f}, layer);
    Collider* c = AddSphere(o, 0.4f);
    if (withBody) AddBody(o, true);
    return c;
  }
  MeshRenderer* renderer = nullptr;
  BoxCollider* box = nullptr;
  CrashCrate* crate = nullptr;
  SceneObject* fractured = nullptr;
  Rigidbody* piece_body = nullptr;
};

// The cases share one crate and a break is not undone, so the case that breaks it has to come
// last.
TEST_F(CrashCrateTest, BreaksOnlyForABodyOnItsLayers) {
  struct Case {
    const char* what;
    int layer;
    bool withBody;
    bool breaks;
  };
  const Case cases[] = {
      {"a collider without a body", kPlayer, false, false},
      {"a body outside the mask", kEnemy, true, false},
      {"a body on the mask", kPlayer, true, true},
  };
  for (const Case& c : cases) {
    Collider* entering = Entering(c.layer, c.withBody);
    Frames(1);
    crate->OnTriggerEnter(*entering);
    EXPECT_EQ(!renderer->enabled(), c.breaks) << c.what;
    EXPECT_EQ(!box->enabled(), c.breaks) << c.what;
    EXPECT_EQ(fractured->activeSelf(), c.breaks) << c.what;
    EXPECT_EQ(piece_body->velocity().z > 0, c.breaks) << c.what << ": the pieces fly away from the entering body";
    // Takes this collider out of the scene, so that the next case meets the crate with its own
    // collider alone.
    entering->object().SetActive(false);
  }
}

}  // namespace
}  // namespace rd

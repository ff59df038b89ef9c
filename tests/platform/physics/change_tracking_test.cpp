// The physics sync places only what moved: static colliders and bodies are read from their
// transforms when a transform (or a parent) changed, and a change from outside a dynamic
// body is still a teleport.

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/physics/detail/impl.h"
#include "physics_fixture.h"

namespace rd::testing_physics {
namespace {

class ChangeTrackingTest : public PhysicsTest {
 protected:
  physics_detail::Impl::Placed placed() const { return physics.impl().placed; }
  bool HitsAt(const Vec3& x) {
    RaycastHit hit;
    return physics.Raycast(x + Vec3(0, 10, 0), {0, -1, 0}, 20, kAllLayers, hit) &&
           glm::length(Vec3(hit.point.x, 0, hit.point.z) - Vec3(x.x, 0, x.z)) < 1e-4f;
  }
};

// Colliders below a moved parent move with it: a static one, a kinematic body's own, and a
// static child of a kinematic body's object moved by MovePosition.
TEST_F(ChangeTrackingTest, AMovedParentMovesItsChildrensColliders) {
  struct Case {
    const char* name;
    bool kinematicBody;  // the child collider's object carries a kinematic body
    bool moveByBody;     // the parent carries a kinematic body moved with MovePosition
  };
  for (const Case& c : {Case{"static child", false, false}, Case{"kinematic child", true, false},
                        Case{"child of a moved body", false, true}}) {
    SCOPED_TRACE(c.name);
    SceneObject* parent = Object("parent", {0, 0, 0});
    SceneObject* child = Object("child", {3, 0, 0}, 0, parent);
    AddBox(child, {1, 1, 1});
    if (c.kinematicBody) AddBody(child, true);
    Rigidbody* mover = c.moveByBody ? AddBody(parent, true) : nullptr;
    Frames(1);
    EXPECT_TRUE(HitsAt({3, 0, 0}));
    if (mover)
      mover->MovePosition({0, 0, 5});
    else
      parent->transform().SetLocalPosition({0, 0, 5});
    Frames(1);
    EXPECT_TRUE(HitsAt({3, 0, 5})) << "the collider followed its parent";
    EXPECT_FALSE(HitsAt({3, 0, 0})) << "nothing stayed behind";
    world.Destroy(parent);
    Frames(1);
  }
}

TEST_F(ChangeTrackingTest, AnUntouchedStaticIsNotPlacedAgain) {
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 20; ++i) {
    boxes.push_back(Object("box", {2.f * static_cast<float>(i), 0, 0}));
    AddBox(boxes.back(), {1, 1, 1});
  }
  SceneObject* ball = Object("ball", {0, 5, 0});
  AddBody(ball, false);
  AddSphere(ball, 0.2f);
  Frames(2);
  EXPECT_EQ(placed().statics, 0) << "nothing moved the scenery";

  boxes[7]->transform().SetLocalPosition(boxes[7]->transform().localPosition() + Vec3(0, 0, 1));
  Frames(1);
  EXPECT_EQ(placed().statics, 1);
  EXPECT_TRUE(HitsAt({14, 0, 1}));
  Frames(1);
  EXPECT_EQ(placed().statics, 0);

  boxes[3]->transform().SetLocalScale({3, 1, 1});  // a new size is fitted, then left alone
  Frames(2);
  EXPECT_EQ(placed().statics, 0);
  EXPECT_TRUE(HitsAt({7.4f, 0, 0}));
}

// A sleeping body shows whether it was teleported: a teleport wakes it.
TEST_F(ChangeTrackingTest, AChangeFromOutsideIsStillATeleportAndARewriteIsNot) {
  struct Case {
    const char* name;
    void (*write)(SceneObject* holder, SceneObject* ball);
    bool teleported;
    Vec3 at;
  };
  const Case cases[] = {
      {"same pose written again", [](SceneObject*, SceneObject* b) { b->transform().SetPosition(b->transform().position()); },
       false, {0, 2, 0}},
      {"transform moved", [](SceneObject*, SceneObject* b) { b->transform().SetLocalPosition({1, 2, 0}); }, true, {1, 2, 0}},
      {"parent moved", [](SceneObject* h, SceneObject*) { h->transform().SetLocalPosition({0, 0, -2}); }, true, {0, 2, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* holder = Object("holder", {0, 0, 0});
    SceneObject* ball = Object("ball", {0, 2, 0}, 0, holder);
    Rigidbody* body = AddBody(ball, false);
    body->set_useGravity(false);
    AddSphere(ball, 0.5f);
    Frames(1);
    body->Sleep();
    Frames(1);
    ASSERT_TRUE(body->IsSleeping());
    c.write(holder, ball);
    Frames(1);
    EXPECT_EQ(!body->IsSleeping(), c.teleported);
    EXPECT_TRUE(glm::length(body->position() - c.at) < 1e-4f);
    EXPECT_TRUE(glm::length(ball->transform().position() - c.at) < 1e-4f);
    world.Destroy(holder);
    Frames(1);
  }
}

}  // namespace
}  // namespace rd::testing_physics

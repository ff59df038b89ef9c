// Which collider pairs meet at all: a trigger never meets the rig it is part of, while
// everything that comes at it from outside is still reported as before.

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/physics/detail/impl.h"
#include "physics_fixture.h"

namespace rd::testing_physics {
namespace {

class PairingTest : public PhysicsTest {
 protected:
  // Broadphase pairs in which the collider takes part: a pair that exists costs a narrow
  // phase test every step, reported or not.
  int PairsOf(const Collider* c) {
    physics_detail::Impl& impl = physics.impl();
    btOverlappingPairCache* cache = impl.dynamics.getPairCache();
    int n = 0;
    for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
      const btBroadphasePair& p = cache->getOverlappingPairArray()[i];
      for (const btBroadphaseProxy* proxy : {p.m_pProxy0, p.m_pProxy1}) {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const physics_detail::ColliderRec* r = physics_detail::Ours(o) ? impl.RecOf(o, -1) : nullptr;
        if (r && r->collider == c) ++n;
      }
    }
    return n;
  }
};

// An enemy's hit box encloses its own muscles; the player's trigger sphere encloses its own
// rig; a sensor on a muscle touches the muscles beside it. None of those pairs exists, and a
// body from outside is reported entering each trigger once, to both sides.
TEST_F(PairingTest, ATriggerNeverPairsWithItsOwnRigButMeetsEverythingElse) {
  enum class Holder { Static, OwnBody, ChildOfBody };
  struct Case {
    const char* name;
    Holder holder;
  };
  for (const Case& c : {Case{"static hit box over its rig", Holder::Static},
                        Case{"trigger on a body over its rig", Holder::OwnBody},
                        Case{"sensor on a muscle beside its rig's muscles", Holder::ChildOfBody}}) {
    SCOPED_TRACE(c.name);
    SceneObject* root = Object("enemy", {0, 1, 0});
    SceneObject* holder = root;
    if (c.holder == Holder::OwnBody) AddBody(root, true);
    if (c.holder == Holder::ChildOfBody) {
      AddBody(root, true);
      AddBox(root, {0.3f, 0.3f, 0.3f});
      holder = Object("sensor", {0, 0, 0}, 0, root);
    }
    BoxCollider* trigger = AddBox(holder, {2, 2, 2}, true);
    auto* holderProbe = holder->AddComponent<CallbackProbe>();
    SceneObject* limb = Object("limb", {0.3f, 0, 0}, 0, root);
    AddBody(limb, true);
    BoxCollider* limbBox = AddBox(limb, {0.4f, 0.4f, 0.4f});
    auto* limbProbe = limb->AddComponent<CallbackProbe>();
    SceneObject* foot = Object("foot", {0, -0.5f, 0}, 0, limb);
    AddBody(foot, true);
    AddBox(foot, {0.2f, 0.2f, 0.2f});

    SceneObject* outsider = Object("player", {5, 1, 0});
    Rigidbody* mover = AddBody(outsider, true);
    SphereCollider* ball = AddSphere(outsider, 0.3f);
    auto* outsiderProbe = outsider->AddComponent<CallbackProbe>();
    Frames(3);
    for (int i = 0; i < 5; ++i) {
      limb->transform().SetLocalPosition({0.3f, 0.01f * static_cast<float>(i), 0});  // animated inside
      Frames(1);
    }
    EXPECT_EQ(PairsOf(trigger), 0) << "nothing of its own rig is paired with the trigger";
    EXPECT_TRUE(holderProbe->triggers.empty());
    EXPECT_TRUE(limbProbe->triggers.empty());

    mover->MovePosition({0.5f, 1, 0});
    Frames(2);
    EXPECT_EQ(holderProbe->TriggersFrom(ball), 1) << "the outsider is reported to the trigger";
    EXPECT_EQ(outsiderProbe->TriggersFrom(trigger), 1) << "and the trigger to the outsider";
    EXPECT_EQ(holderProbe->triggers.size(), 1u);
    EXPECT_GE(PairsOf(trigger), 1);
    EXPECT_EQ(limbProbe->TriggersFrom(limbBox), 0);
    world.Destroy(root);
    world.Destroy(outsider);
    Frames(1);
  }
}

// Two rigs side by side: one's trigger still meets the other's muscles, and a collider moved
// out of the rig meets its former trigger like any other.
TEST_F(PairingTest, AnotherRigAndAColliderMovedOutOfTheRigAreStillMet) {
  SceneObject* a = Object("enemy A", {0, 1, 0});
  AddBox(a, {2, 2, 2}, true);
  auto* probe = a->AddComponent<CallbackProbe>();
  SceneObject* b = Object("enemy B", {0.8f, 1, 0});
  SceneObject* limb = Object("B's limb", {0, 0, 0}, 0, b);
  AddBody(limb, true);
  BoxCollider* limbBox = AddBox(limb, {0.3f, 0.3f, 0.3f});
  SceneObject* own = Object("A's limb", {0, 0, 0.5f}, 0, a);
  AddBody(own, true);
  BoxCollider* ownBox = AddBox(own, {0.3f, 0.3f, 0.3f});
  Frames(2);
  EXPECT_EQ(probe->TriggersFrom(limbBox), 1) << "another rig's muscle inside the hit box";
  EXPECT_EQ(probe->TriggersFrom(ownBox), 0) << "its own muscle inside it";

  // As with the layer matrix, the hierarchy applies to pairs that meet after it changed.
  own->SetParent(nullptr);
  own->transform().SetPosition({5, 1, 0});
  Frames(2);
  own->transform().SetPosition({0, 1, 0.5f});
  Frames(2);
  EXPECT_EQ(probe->TriggersFrom(ownBox), 1) << "no longer part of the rig, it enters like any body";
}

}  // namespace
}  // namespace rd::testing_physics

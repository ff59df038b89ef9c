// A collider whose object's scale changes keeps its body: the shape is fitted in place and
// follows the pose; only a change of the kind of shape (or of a shape field) rebuilds.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/scene_object.h"
#include "platform/physics/detail/impl.h"
#include "platform/physics/joint.h"
#include "physics_fixture.h"

namespace rd::testing_physics {
namespace {

class RefitTest : public PhysicsTest {
 protected:
  uint64_t builds() const { return physics.impl().builds; }
  // Where a ray along -x from far on the +x side first meets anything, at height y, depth z.
  float RightmostAt(float y, float z) {
    RaycastHit hit;
    if (!physics.Raycast({50, y, z}, {-1, 0, 0}, 100, kAllLayers, hit)) return -1e9f;
    return hit.point.x;
  }
  // The half size along x of the Bullet shape a collider is built into, from its bounds.
  float BulletHalfWidth(const Collider* c) {
    btVector3 lo(0, 0, 0), hi(0, 0, 0);
    for (const auto& r : physics.impl().colliders)
      if (r->collider == c) r->shape->getAabb(btTransform::getIdentity(), lo, hi);
    return 0.5f * (hi.x() - lo.x());
  }
};

// The idle pose breathes the torso by a percent or two, and a money stack shrinks to nothing
// on its way to the player: every step the shape fits the scale and stands where the pose
// puts it, with no body rebuilt.
TEST_F(RefitTest, AShapeFollowsItsObjectsScaleWithoutARebuild) {
  struct Case {
    const char* name;
    bool kinematic;
    float (*scale)(int step);
    bool onChild;  // the scaled collider is on a child object of the body's
  };
  auto breathe = [](int i) { return 1.0f + 0.015f * std::sin(0.3f * static_cast<float>(i)); };
  auto shrink = [](int i) { return 1.0f - 0.018f * static_cast<float>(i); };
  struct Shape {
    const char* name;
    std::function<Collider*(SceneObject*)> add;
    float right;  // its right side at scale 1, from the object's origin
  };
  const Shape shapes[] = {
      {"box", [this](SceneObject* o) { return AddBox(o, {0.6f, 0.4f, 0.4f}); }, 0.3f},
      {"capsule off centre", [](SceneObject* o) -> Collider* {
         auto* c = o->AddComponent<CapsuleCollider>();
         c->set_radius(0.1f);
         c->set_height(0.6f);
         c->set_direction(CapsuleDirection::X);
         c->set_center({0.2f, 0, 0});
         return c;
       }, 0.5f},
      {"sphere off centre", [](SceneObject* o) -> Collider* {
         auto* c = o->AddComponent<SphereCollider>();
         c->set_radius(0.2f);
         c->set_center({0.1f, 0, 0});
         return c;
       }, 0.3f},
  };
  const Case cases[] = {{"breathing kinematic body", true, breathe, false},
                        {"breathing part below a kinematic body", true, breathe, true},
                        {"shrinking dynamic body", false, shrink, false}};
  for (const Case& c : cases)
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(c.name) + ", " + shape.name);
      SceneObject* parent = Object("rig", {0, 2, 0});
      SceneObject* part = c.onChild ? Object("torso", {0, 0, 0}, 0, parent) : parent;
      Rigidbody* body = AddBody(parent, c.kinematic);
      body->set_useGravity(false);
      if (c.onChild) AddBox(parent, {0.1f, 0.1f, 0.1f});  // the body's own part
      Collider* collider = shape.add(part);
      Frames(2);
      const uint64_t before = builds();
      for (int i = 1; i <= 40; ++i) {
        const float s = c.scale(i);
        part->transform().SetLocalScale(Vec3(s));
        parent->transform().SetLocalPosition({0.01f * static_cast<float>(i), 2, 0});
        Frames(1);
        const float x = 0.01f * static_cast<float>(i);
        // An animated body's shapes may lag its scale by a quarter percent (refitted every
        // few steps); the others fit exactly.
        const float lag = c.kinematic && !c.onChild ? 3e-3f : 0;
        EXPECT_NEAR(RightmostAt(2, 0), x + shape.right * s, 1e-4f + lag * shape.right) << "step " << i;
        const float half = (shape.right - collider->center().x) * s;
        EXPECT_NEAR(BulletHalfWidth(collider), half, 1e-4f + lag * half) << "Bullet's shape, step " << i;
      }
      EXPECT_EQ(builds(), before) << "nothing was rebuilt";
      world.Destroy(parent);
      Frames(1);
    }
}

// What a fit cannot do still rebuilds the body, and the result follows its transform: a
// shape field set, a capsule squeezed into a ball, and a body held by a working joint (its
// frames were made for the body's centre of mass).
TEST_F(RefitTest, ARealShapeChangeStillRebuilds) {
  struct Case {
    const char* name;
    std::function<void(SceneObject* o, Collider* c)> change;
    float right;  // the right side after the change
  };
  const Case cases[] = {
      {"box size set", [](SceneObject*, Collider* c) { static_cast<BoxCollider*>(c)->set_size({1, 0.4f, 0.4f}); }, 0.5f},
      {"capsule squeezed into a ball",
       [](SceneObject* o, Collider*) { o->transform().SetLocalScale({0.2f, 1, 1}); }, 0.1f},
      {"scaled while jointed", [](SceneObject* o, Collider*) { o->transform().SetLocalScale(Vec3(1.5f)); }, 0.45f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Object("part", {0, 2, 0});
    Rigidbody* body = AddBody(o, std::string(c.name) != "scaled while jointed");
    body->set_useGravity(false);
    Collider* collider = nullptr;
    if (std::string(c.name) == "capsule squeezed into a ball") {
      auto* cap = o->AddComponent<CapsuleCollider>();
      cap->set_radius(0.1f);
      cap->set_height(1);
      cap->set_direction(CapsuleDirection::X);
      collider = cap;
    } else {
      collider = AddBox(o, {0.6f, 0.4f, 0.4f});
    }
    if (std::string(c.name) == "scaled while jointed") {
      auto* joint = o->AddComponent<Joint>();
      joint->type = JointType::Fixed;
    }
    Frames(2);
    const uint64_t before = builds();
    c.change(o, collider);
    Frames(1);
    EXPECT_GT(builds(), before) << "rebuilt";
    EXPECT_NEAR(RightmostAt(2, 0), c.right, 1e-3f);
    world.Destroy(o);
    Frames(1);
  }
}

}  // namespace
}  // namespace rd::testing_physics

#pragma once
// A world with a physics world, helpers that build objects with colliders and bodies, and
// a probe behaviour that records the physics callbacks it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace rd::testing_physics {

class CallbackProbe : public Behaviour {
 public:
  std::vector<Collider*> triggers;
  std::vector<Collision> contacts;
  template <class F>
  static void Describe(F&) {}
  void OnTriggerEnter(Collider& other) override { triggers.push_back(&other); }
  void OnContact(const Collision& c) override { contacts.push_back(c); }
  int TriggersFrom(const Collider* c) const {
    int n = 0;
    for (Collider* t : triggers) n += t == c;
    return n;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;  // one physics step per frame at the default step

  World world;
  PhysicsWorld& physics = world.Service<PhysicsWorld>();

  SceneObject* Object(const char* name, Vec3 position, int layer = 0, SceneObject* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent);
    o->transform().SetLocalPosition(position);
    o->set_layer(layer);
    return o;
  }
  BoxCollider* AddBox(SceneObject* o, Vec3 size, bool trigger = false) {
    auto* c = o->AddComponent<BoxCollider>();
    c->set_size(size);
    c->set_isTrigger(trigger);
    return c;
  }
  SphereCollider* AddSphere(SceneObject* o, float radius, bool trigger = false) {
    auto* c = o->AddComponent<SphereCollider>();
    c->set_radius(radius);
    c->set_isTrigger(trigger);
    return c;
  }
  Rigidbody* AddBody(SceneObject* o, bool kinematic, float mass = 1) {
    auto* b = o->AddComponent<Rigidbody>();
    b->set_isKinematic(kinematic);
    b->set_mass(mass);
    return b;
  }
  // A static floor whose top is at y = 0.
  BoxCollider* Floor(int layer = 0) { return AddBox(Object("floor", {0, -0.5f, 0}, layer), {40, 1, 40}); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
};

}  // namespace rd::testing_physics

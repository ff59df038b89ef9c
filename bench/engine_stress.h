#pragma once
// The stress scene of raw_stress.h built from the engine's own components: static box
// colliders, humanoid puppets (each listened to as a fighter listens to its puppet), and
// the same ten fans of rays cast through PhysicsWorld::Raycast.

#include <cmath>
#include <random>
#include <vector>

#include "bench/raw_stress.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/ragdoll/humanoid_rig.h"
#include "platform/ragdoll/puppet.h"

namespace rd::bench {

inline Vec3 ToVec3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Sways the rig's root muscle each physics step, as an animation would; its children follow.
class Sway : public Behaviour {
 public:
  float phase = 0;
  Vec3 rest{0};
  template <class F>
  static void Describe(F&) {}
  void OnPhysicsStep() override {
    t_ += world().clock().physicsStep;
    transform().SetLocalPosition(rest + Vec3(0.05f * std::sin(t_ * 3 + phase), 0, 0));
  }

 private:
  float t_ = 0;
};

// Listens to its puppet's muscle collisions as the game's fighters do: first touches only.
class Fighter : public Behaviour {
 public:
  int hits = 0;
  template <class F>
  static void Describe(F&) {}
  void OnActivate() override {
    listening_ = GetComponent<Puppet>()->OnMuscleCollision.Subscribe([this](const MuscleCollision& m) {
      if (!m.isContinuing) ++hits;
    });
  }
  void OnDeactivate() override { listening_.Disconnect(); }

 private:
  Connection listening_;
};

// Casts the ten fans each frame, as vision cones would.
class Watcher : public Behaviour {
 public:
  int seen = 0;
  template <class F>
  static void Describe(F&) {}
  void OnFrame() override;
};

inline int CastEngineFans(PhysicsWorld& physics, float yaw) {
  int hits = 0;
  RaycastHit hit;
  for (int f = 0; f < kFans; ++f) {
    const Vec3 from = ToVec3(FanOrigin(f));
    for (int k = 0; k < kRaysPerFan; ++k)
      hits += physics.Raycast(from, ToVec3(FanRay(yaw, k)), kRayLength, kAllLayers, hit);
  }
  return hits;
}

inline void Watcher::OnFrame() { seen += CastEngineFans(world().Service<PhysicsWorld>(), world().clock().Time()); }

struct EngineStress {
  Scene* scene = nullptr;
  std::vector<HumanoidRig> rigs;
};

// Builds the stress level into a new scene of `world` (made active): the ground, `boxes`
// static boxes placed as in raw Bullet, `rigs` standing puppets, and a watcher if `fans`.
inline EngineStress BuildEngineStress(World& world, int rigs = kRigs, int boxes = kStaticBoxes, bool fans = true) {
  EngineStress s;
  s.scene = &world.CreateScene("Stress");
  world.SetActiveScene(s.scene);
  auto box = [&](const Vec3& at, const Vec3& half) {
    SceneObject* o = world.CreateObject("box");
    o->transform().SetLocalPosition(at);
    o->AddComponent<BoxCollider>()->set_size(2.f * half);
  };
  box({0, -0.5f, 0}, {60, 0.5f, 60});
  std::mt19937 rng(7);  // as raw_stress.h
  std::uniform_real_distribution<float> placeX(-50, 50), placeZ(-50, 30), size(0.5f, 1.5f);
  for (int i = 0; i < boxes; ++i) {
    Vec3 half(size(rng), size(rng), size(rng));
    box({placeX(rng), half.y, placeZ(rng)}, half);
  }
  for (int r = 0; r < rigs; ++r) {
    SceneObject* root = world.CreateObject("enemy");
    root->transform().SetLocalPosition(ToVec3(RigRoot(r)));
    HumanoidRig rig = BuildHumanoidRig(*root);
    auto* sway = rig.part(HumanoidRig::Pelvis)->AddComponent<Sway>();
    sway->rest = rig.part(HumanoidRig::Pelvis)->transform().localPosition();
    sway->phase = static_cast<float>(r);
    rig.puppet->animation = sway;  // stopped by a kill, as the game's animation is
    root->AddComponent<Fighter>();
    s.rigs.push_back(rig);
  }
  if (fans) world.CreateObject("watcher")->AddComponent<Watcher>();
  return s;
}

}  // namespace rd::bench

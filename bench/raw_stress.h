#pragma once
// The stress scene of the speed targets in raw Bullet, nothing of ours around it
// (engine_stress.h builds the same from the engine's components).
//
// Scene: a ground slab, 500 static boxes scattered over 100 x 80 m, 30 humanoid rigs of
// eleven bodies joined by cone joints (the puppet's shape) standing in a row on open ground
// beside them, and 10 vision fans of 91 rays each (a 90 degree cone, one ray per degree,
// 12 m long) among the boxes.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace rd::bench {

constexpr int kStaticBoxes = 500;
constexpr int kRigs = 30;
constexpr int kParts = 11;
constexpr int kFans = 10;
constexpr int kRaysPerFan = 91;
constexpr float kStep = 0.02f;
constexpr float kRayLength = 12;

inline btVector3 FanOrigin(int f) { return btVector3(-40 + 9.f * static_cast<float>(f), 1, -40 + 8.f * static_cast<float>(f)); }
inline btVector3 FanRay(float yaw, int k) {
  const float a = yaw + (static_cast<float>(k) - 45) * 3.14159265f / 180;
  return btVector3(std::sin(a), 0, std::cos(a));
}
inline btVector3 RigRoot(int r) { return btVector3(-45 + 3.f * static_cast<float>(r), 0, 40); }


struct PartSpec {
  int parent;
  btVector3 joint;   // in the parent's frame (the rig root for the pelvis)
  btVector3 centre;  // shape centre from the joint
  float radius;
  float height;      // capsule cylinder height; 0 makes a box of radius-sized half extents
  float mass;
};

// Proportions of the game's humanoid rig (1.8 m, 20 kg).
const PartSpec kRig[kParts] = {
    {-1, {0, 0.95f, 0}, {0, 0, 0}, 0.16f, 0, 3.2f},       {0, {0, 0.1f, 0}, {0, 0.25f, 0}, 0.18f, 0, 6.5f},
    {1, {0, 0.53f, 0}, {0, 0.11f, 0}, 0.11f, 0.01f, 1.7f}, {1, {-0.22f, 0.45f, 0}, {0, -0.15f, 0}, 0.05f, 0.2f, 0.65f},
    {3, {0, -0.3f, 0}, {0, -0.15f, 0}, 0.045f, 0.21f, 0.43f}, {1, {0.22f, 0.45f, 0}, {0, -0.15f, 0}, 0.05f, 0.2f, 0.65f},
    {5, {0, -0.3f, 0}, {0, -0.15f, 0}, 0.045f, 0.21f, 0.43f}, {0, {-0.1f, -0.05f, 0}, {0, -0.225f, 0}, 0.07f, 0.31f, 2.15f},
    {7, {0, -0.45f, 0}, {0, -0.225f, 0}, 0.055f, 0.34f, 1.1f}, {0, {0.1f, -0.05f, 0}, {0, -0.225f, 0}, 0.07f, 0.31f, 2.15f},
    {9, {0, -0.45f, 0}, {0, -0.225f, 0}, 0.055f, 0.34f, 1.1f},
};

// The parts of one rig never meet each other (the puppet's rule); everything else by
// Bullet's own group and mask test.
struct RigFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    int r0 = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex();
    int r1 = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex();
    return r0 == 0 || r0 != r1;
  }
};

class RawStress {
 public:
  explicit RawStress(bool dynamic) : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    // Static boxes never move: asleep and left out of the per-step bounding-box update.
    world_.setForceUpdateAllAabbs(false);
    world_.getPairCache()->setOverlapFilterCallback(&filter_);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> placeX(-50, 50), placeZ(-50, 30), size(0.5f, 1.5f);

    AddStatic(std::make_unique<btBoxShape>(btVector3(60, 0.5f, 60)), btVector3(0, -0.5f, 0));
    for (int i = 0; i < kStaticBoxes; ++i) {
      btVector3 half(size(rng), size(rng), size(rng));
      AddStatic(std::make_unique<btBoxShape>(half), btVector3(placeX(rng), half.y(), placeZ(rng)));
    }
    for (int r = 0; r < kRigs; ++r) AddRig(r + 1, RigRoot(r) + btVector3(0, dynamic ? 0.3f : 0, 0), dynamic);
    for (int f = 0; f < kFans; ++f) fans_.push_back(FanOrigin(f));
  }

  ~RawStress() {
    for (auto& c : constraints_) world_.removeConstraint(c.get());
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    for (auto& o : statics_) world_.removeCollisionObject(o.get());
  }

  void Step() { world_.stepSimulation(kStep, 0); }
  // Pairs the broadphase found and manifolds the narrow phase keeps, for comparisons.
  int pairs() { return world_.getPairCache()->getNumOverlappingPairs(); }
  int manifolds() { return dispatcher_.getNumManifolds(); }

  // Kinematic rigs sway as an animation would move them.
  void Animate(float t) {
    for (size_t i = 0; i < bodies_.size(); ++i) {
      btTransform x = rest_[i];
      x.setOrigin(x.getOrigin() + btVector3(0.05f * std::sin(t * 3 + static_cast<float>(i)), 0, 0));
      bodies_[i]->setWorldTransform(x);
    }
  }

  int CastFans(float yaw) {
    int hits = 0;
    for (const btVector3& from : fans_) {
      for (int k = 0; k < kRaysPerFan; ++k) {
        btVector3 to = from + FanRay(yaw, k) * kRayLength;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world_.rayTest(from, to, cb);
        hits += cb.hasHit();
      }
    }
    return hits;
  }

 private:
  void AddStatic(std::unique_ptr<btCollisionShape> shape, const btVector3& at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape.get());
    btTransform t;
    t.setIdentity();
    t.setOrigin(at);
    o->setWorldTransform(t);
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    o->forceActivationState(ISLAND_SLEEPING);
    world_.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    shapes_.push_back(std::move(shape));
    statics_.push_back(std::move(o));
  }

  void AddRig(int rig, const btVector3& root, bool dynamic) {
    btRigidBody* made[kParts] = {};
    btVector3 joints[kParts];
    for (int i = 0; i < kParts; ++i) {
      const PartSpec& p = kRig[i];
      joints[i] = (p.parent < 0 ? root : joints[p.parent]) + p.joint;
      std::unique_ptr<btCollisionShape> shape;
      if (p.height > 0)
        shape = std::make_unique<btCapsuleShape>(p.radius, p.height);
      else
        shape = std::make_unique<btBoxShape>(btVector3(p.radius, i == 1 ? 0.25f : 0.1f, 0.1f));
      btTransform t;
      t.setIdentity();
      t.setOrigin(joints[i] + p.centre);
      btVector3 inertia(0, 0, 0);
      float mass = dynamic ? p.mass : 0;
      if (dynamic) shape->calculateLocalInertia(mass, inertia);
      auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape.get(), inertia));
      body->setWorldTransform(t);
      body->setUserIndex(rig);
      if (dynamic) {
        body->setActivationState(DISABLE_DEACTIVATION);  // awake: the costly case
      } else {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
      }
      world_.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      made[i] = body.get();
      rest_.push_back(t);
      shapes_.push_back(std::move(shape));
      bodies_.push_back(std::move(body));
      if (p.parent < 0) continue;
      btTransform fa, fb;
      fa.setIdentity();
      fb.setIdentity();
      fa.setOrigin(-p.centre);
      fb.setOrigin(joints[i] - made[p.parent]->getWorldTransform().getOrigin());
      auto c = std::make_unique<btConeTwistConstraint>(*made[i], *made[p.parent], fa, fb);
      c->setLimit(0.6f, 0.6f, 0.4f);
      c->setEnabled(dynamic);  // between two kinematic bodies a joint has nothing to do
      world_.addConstraint(c.get(), true);
      constraints_.push_back(std::move(c));
    }
  }

  RigFilter filter_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<btTransform> rest_;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
  std::vector<btVector3> fans_;
};

}  // namespace rd::bench

#pragma once
// Bullet's dynamics world as the engine runs it. Two of its chores are done our way:
//   - kinematic bodies' velocities are derived by the engine (Impl::SaveKinematicState),
//     which knows which of them moved this step and to which rotation, where Bullet visits
//     every collision object and turns two matrices back into rotations for each;
//   - bodies and joints leave in constant time: each keeps its place in Bullet's lists
//     (a body's in its user index 2, a joint's in its user constraint id), where Bullet
//     searches the lists, which made unloading a level grow with the square of its bodies.
// The lists' order after a removal is Bullet's own (the last entry fills the hole).

#include <btBulletDynamicsCommon.h>

namespace rd::physics_detail {

struct Impl;

// Bullet's per-step lists, with room from the start for the contacts and joints of a level
// full of ragdolls: they only ever grow, so a first landing would otherwise grow them.
class Dispatcher final : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) { m_manifoldsPtr.reserve(1024); }
  // Runs the narrow phase of each pair, but for the pairs whose outcome is known (near.cpp).
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  Impl* impl = nullptr;
  btManifoldArray manifolds;  // scratch of NearCallback
};

class Solver final : public btSequentialImpulseConstraintSolver {
 public:
  Solver() {
    m_tmpSolverBodyPool.reserve(512);
    m_tmpSolverContactConstraintPool.reserve(2048);
    m_tmpSolverNonContactConstraintPool.reserve(1024);
    m_tmpSolverContactFrictionConstraintPool.reserve(4096);
    m_tmpSolverContactRollingFrictionConstraintPool.reserve(2048);  // limbs lying on the floor
    m_orderTmpConstraintPool.reserve(2048);
    m_orderNonContactConstraintPool.reserve(1024);
    m_orderFrictionConstraintPool.reserve(4096);
    m_tmpConstraintSizesPool.reserve(512);
  }
};

class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(Impl& impl, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c), impl_(impl) {}

  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  void addConstraint(btTypedConstraint* constraint, bool disableCollisionsBetweenLinkedBodies = false) override;
  void removeConstraint(btTypedConstraint* constraint) override;

 protected:
  void saveKinematicState(btScalar timeStep) override;
  void updateActivationState(btScalar timeStep) override;

 private:
  void Listed(btRigidBody* body, int sizeBefore);
  Impl& impl_;
};

}  // namespace rd::physics_detail

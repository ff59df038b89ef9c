#include "platform/physics/detail/dynamics_world.h"

#include "platform/physics/detail/impl.h"

namespace rd::physics_detail {

void DynamicsWorld::Listed(btRigidBody* body, int sizeBefore) {
  const bool listed = m_nonStaticRigidBodies.size() > sizeBefore;
  body->setUserIndex2(listed ? sizeBefore : -1);
}

void DynamicsWorld::addRigidBody(btRigidBody* body) {
  const int before = m_nonStaticRigidBodies.size();
  btDiscreteDynamicsWorld::addRigidBody(body);
  Listed(body, before);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  const int before = m_nonStaticRigidBodies.size();
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  Listed(body, before);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  const int i = body->getUserIndex2();
  const int last = m_nonStaticRigidBodies.size() - 1;
  if (i >= 0 && i <= last && m_nonStaticRigidBodies[i] == body) {
    m_nonStaticRigidBodies[i] = m_nonStaticRigidBodies[last];
    m_nonStaticRigidBodies[i]->setUserIndex2(i);
    m_nonStaticRigidBodies.pop_back();
    body->setUserIndex2(-1);
  } else {
    m_nonStaticRigidBodies.remove(body);
  }
  btCollisionWorld::removeCollisionObject(body);
}

void DynamicsWorld::addConstraint(btTypedConstraint* constraint, bool disableCollisionsBetweenLinkedBodies) {
  constraint->setUserConstraintId(m_constraints.size());
  btDiscreteDynamicsWorld::addConstraint(constraint, disableCollisionsBetweenLinkedBodies);
}

void DynamicsWorld::removeConstraint(btTypedConstraint* constraint) {
  const int i = constraint->getUserConstraintId();
  const int last = m_constraints.size() - 1;
  if (i < 0 || i > last || m_constraints[i] != constraint) {
    btDiscreteDynamicsWorld::removeConstraint(constraint);
    return;
  }
  m_constraints[i] = m_constraints[last];
  m_constraints[i]->setUserConstraintId(i);
  m_constraints.pop_back();
  constraint->setUserConstraintId(-1);
  constraint->getRigidBodyA().removeConstraintRef(constraint);
  constraint->getRigidBodyB().removeConstraintRef(constraint);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) { impl_.SaveKinematicState(timeStep); }

}  // namespace rd::physics_detail

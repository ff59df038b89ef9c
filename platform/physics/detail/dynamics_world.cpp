/*
 * Keeps each body's and joint's place in Bullet's lists on the object itself, so that a removal
 * can move the last entry into the hole. The add overrides record that place; the remove overrides
 * compare it with the list, use it and reset it to -1, or search when it does not match. The
 * per-step overrides pass kinematic velocities to Impl and let it put bodies to sleep.
 */
#include "platform/physics/detail/dynamics_world.h"

#include "platform/physics/detail/impl.h"

namespace rd::physics_detail {

// Bullet appends only bodies that are not static, so growth from 5 to 6 entries means the body
// sits at 5.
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
    // Cleared after the swap: a body that was itself the last entry has just been given its index
    // again.
    body->setUserIndex2(-1);
  } else {
    m_nonStaticRigidBodies.remove(body);
  }
  // Bullet's removeRigidBody would search the list once more, so the step beneath it is called
  // directly.
  btCollisionWorld::removeCollisionObject(body);
}

void DynamicsWorld::addConstraint(btTypedConstraint* constraint, bool disableCollisionsBetweenLinkedBodies) {
  // Set before the append, while the size still equals the joint's coming index.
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

// Bullet's own, with one more way to want sleep: having lain still (Impl::Still).
void DynamicsWorld::updateActivationState(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    body->updateDeactivation(timeStep);
    // Asked outside the condition, so it runs even when Bullet already wants sleep.
    const bool still = impl_.Still(*body, timeStep);
    if (body->wantsSleeping() || still) {
      if (body->isStaticOrKinematicObject()) {
        body->setActivationState(ISLAND_SLEEPING);
      } else {
        // Only a request: Bullet's island pass sleeps a whole island together.
        if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
        if (body->getActivationState() == ISLAND_SLEEPING) {
          body->setAngularVelocity(btVector3(0, 0, 0));
          body->setLinearVelocity(btVector3(0, 0, 0));
        }
      }
    } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
      body->setActivationState(ACTIVE_TAG);
    }
  }
}

}  // namespace rd::physics_detail

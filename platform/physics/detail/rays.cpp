// Ray casts: a walk of Bullet's broadphase trees that tests boxes, spheres and capsules in
// closed form (exact, and several times cheaper than Bullet's convex cast, which reports
// corner hits up to a centimetre and a half outside a box). Other shapes, should a collider
// ever have one, go through Bullet's own single-object ray test.

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <LinearMath/btAabbUtil2.h>

#include <cmath>

#include "platform/core/layers.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/detail/impl.h"

namespace rd::physics_detail {

namespace {

struct SingleResult : btCollisionWorld::RayResultCallback {
  Vec3 normal{0};
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
    btVector3 n = inWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    normal = SafeNormalize(ToVec(n));
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
};

}  // namespace

// One collider shape placed at `frame`: its entry along the ray, if within `limit`.
void Impl::RayShape(ColliderRec* r, const btCollisionObject* o, const btCollisionShape* shape, const btTransform& frame,
                    const Vec3& from, const Vec3& dir, RayVisitor& visit) {
  if (!r || !InMask(visit.mask, r->collider->object().layer())) return;
  float t;
  Vec3 normal;
  if (r->shape.get() == shape) {
    const Pose pose = ToPose(frame);
    const Quat inv = glm::inverse(pose.rotation);
    if (!RayEnter(r->dims, inv * (from - pose.position), inv * dir, visit.limit, t, normal)) return;
    normal = pose.rotation * normal;
  } else {
    const btVector3 a = ToBt(from), b = ToBt(from + dir * visit.limit);
    btTransform fromT(btQuaternion::getIdentity(), a), toT(btQuaternion::getIdentity(), b);
    SingleResult single;
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), shape, frame, single);
    if (!single.hasHit()) return;
    t = single.m_closestHitFraction * visit.limit;
    normal = single.normal;
  }
  visit.limit = visit.Hit(r, t, normal);
}

void Impl::CastRay(const Vec3& from, const Vec3& dir, RayVisitor& visit) {
  const btVector3 origin = ToBt(from);
  btVector3 inverse;
  unsigned signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    signs[i] = inverse[i] < 0;
  }
  for (btDbvt& set : broadphase.m_sets) {
    if (!set.m_root) continue;
    rayStack.resize(0);
    rayStack.push_back(set.m_root);
    while (rayStack.size() > 0) {
      const btDbvtNode* node = rayStack[rayStack.size() - 1];
      rayStack.pop_back();
      const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
      btScalar tmin = 1;
      // The limit shrinks as nearer hits come in, so farther branches are skipped.
      if (!btRayAabb2(origin, inverse, signs, bounds, tmin, 0, visit.limit)) continue;
      if (node->isinternal()) {
        rayStack.push_back(node->childs[0]);
        rayStack.push_back(node->childs[1]);
        continue;
      }
      auto* o = static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(node->data)->m_clientObject);
      if (!RayMayHit(o, visit.mask, visit.triggers)) continue;
      const btCollisionShape* shape = o->getCollisionShape();
      if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
          const btCollisionShape* child = compound->getChildShape(i);
          RayShape(static_cast<ColliderRec*>(child->getUserPointer()), o, child,
                   o->getWorldTransform() * compound->getChildTransform(i), from, dir, visit);
        }
      } else {
        RayShape(static_cast<ColliderRec*>(shape->getUserPointer()), o, shape, o->getWorldTransform(), from, dir, visit);
      }
    }
  }
}

}  // namespace rd::physics_detail

// Filtering: which collider pairs may meet (layers, ignored pairs, parts of one body), and
// the lookups from Bullet objects back to records that the queries share.

#include "platform/physics/detail/impl.h"

#include "platform/core/layers.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace rd::physics_detail {

bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* r0 = static_cast<const ColliderRec*>(s0->getUserPointer());
  auto* r1 = static_cast<const ColliderRec*>(s1->getUserPointer());
  if (!r0 || !r1 || r0->impl != r1->impl) return true;
  return r0->impl->MayPair(r0, r1);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  return impl->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                          static_cast<const btCollisionObject*>(p1->m_clientObject));
}

namespace {

// The object a collider moves with: its body's, or its own for a static collider.
const SceneObject* Owner(const ColliderRec* r) {
  return r->body ? &r->body->rb->object() : r->sceneObject;
}

bool WithinSubtree(const SceneObject* top, const SceneObject* o) {
  for (; o; o = o->parent())
    if (o == top) return true;
  return false;
}

// A trigger is entered by what comes at it from outside, never by the rig it is part of (an
// enemy's hit box encloses its own muscles): such a pair would cost a full penetration test
// every step for a report nothing wants. Looked up on the hierarchy as it is when the two
// begin to overlap (a pair turned down stays so while they overlap, as with the layer matrix).
bool OneRig(const ColliderRec* x, const ColliderRec* y) {
  return WithinSubtree(Owner(x), y->sceneObject) || WithinSubtree(Owner(y), x->sceneObject);
}

}  // namespace

bool Impl::MayPair(const ColliderRec* x, const ColliderRec* y) const {
  if ((layerMatrix[static_cast<size_t>(x->layer & 31)] & (1u << (y->layer & 31))) == 0) return false;
  if ((x->trigger || y->trigger) && OneRig(x, y)) return false;
  return x->collider->ignored_.empty() || !x->collider->Ignores(y->collider);
}

BodyRec* Impl::BodyOf(const btCollisionObject* o) const {
  switch (o->getUserIndex()) {
    case kTagBody:
      return static_cast<BodyRec*>(o->getUserPointer());
    case kTagCollider:
      return static_cast<ColliderRec*>(o->getUserPointer())->body;
    default:
      return nullptr;
  }
}

ColliderRec* Impl::RecOf(const btCollisionObject* o, int childIndex) const {
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape->isCompound()) {
    if (childIndex < 0) return nullptr;
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex >= compound->getNumChildShapes()) return nullptr;
    shape = compound->getChildShape(childIndex);
  }
  return static_cast<ColliderRec*>(shape->getUserPointer());
}

bool Impl::ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
  if (!Ours(o0) || !Ours(o1)) return true;
  const BodyRec* b0 = BodyOf(o0);
  const BodyRec* b1 = BodyOf(o1);
  if (!b0 && !b1) return false;  // two static colliders
  if (b0 == b1) return false;    // parts of one body
  if (o0->getCollisionShape() == &emptyShape || o1->getCollisionShape() == &emptyShape) return false;
  const ColliderRec* c0 = RecOf(o0, -1);
  const ColliderRec* c1 = RecOf(o1, -1);
  if (c0 && c1) return MayPair(c0, c1);
  return true;  // a compound: its children are filtered one by one
}

Pose Impl::ShapeWorldPose(const ColliderRec* r) const {
  if (r->object) return ToPose(r->object->getWorldTransform());
  const BodyRec* b = r->body;
  if (b && b->compound && r->child >= 0)
    return ToPose(b->bt->getWorldTransform() * b->compound->getChildTransform(r->child));
  if (b) return ToPose(b->bt->getWorldTransform());
  return ShapeFrame(*r->collider);
}

Vec3 Impl::ClosestPoint(const ColliderRec* r, const Vec3& p) const {
  Pose pose = ShapeWorldPose(r);
  return pose.Apply(ClosestPointLocal(r->dims, pose.ApplyInverse(p)));
}

bool Impl::RayMayHit(const btCollisionObject* o, uint32_t mask, bool triggers) const {
  if (!Ours(o)) return false;
  if (!triggers && !o->hasContactResponse()) return false;
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape == &emptyShape) return false;
  if (shape->isCompound()) return true;
  const ColliderRec* r = static_cast<const ColliderRec*>(shape->getUserPointer());
  return r && InMask(mask, r->collider->object().layer());
}
}  // namespace rd::physics_detail

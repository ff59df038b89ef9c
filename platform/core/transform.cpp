#include "platform/core/transform.h"

#include <cassert>
#include <cmath>

#include "platform/core/scene_object.h"

namespace rd {

namespace {
// Versions are drawn from one counter so that a version never repeats, even on a new parent.
uint64_t g_nextVersion = 1;
}  // namespace

void TransformWatch::Link(const Transform& t, std::vector<TransformWatch*>& queue) {
  Unlink();
  transform_ = &t;
  queue_ = &queue;
  Transform& target = const_cast<Transform&>(t);
  next_ = target.watches_;
  target.watches_ = this;
  if (t.moved_) Queue();
}

void TransformWatch::Unlink() {
  if (slot_ != kNotQueued) {
    (*queue_)[slot_] = nullptr;
    slot_ = kNotQueued;
  }
  if (transform_) {
    TransformWatch** link = &const_cast<Transform*>(transform_)->watches_;
    while (*link != this) link = &(*link)->next_;
    *link = next_;
  }
  transform_ = nullptr;
  next_ = nullptr;
  queue_ = nullptr;
}

void TransformWatch::Queue() {
  if (slot_ != kNotQueued) return;
  slot_ = queue_->size();
  queue_->push_back(this);
}

const Transform& TransformWatch::Take() {
  assert(transform_ && slot_ != kNotQueued && "Take is for a watch found on its queue");
  slot_ = kNotQueued;
  (void)transform_->Fresh();
  return *transform_;
}

Transform::~Transform() {
  while (watches_) watches_->Unlink();
  Reparent(nullptr);
  // Children outliving their parent's transform (never the case for scene objects, which
  // free their children first) are left at the root.
  for (Transform* c = firstChild_; c;) {
    Transform* next = c->nextSibling_;
    c->up_ = c->nextSibling_ = c->prevSibling_ = nullptr;
    c = next;
  }
}

void Transform::Moved() {
  if (moved_) return;
  // Depth first, parents before children, children in list order (the order the watches are
  // queued in, which the physics sync follows), without recursion: the way back up is the
  // parent link. Marked transforms are stepped over, and so is everything below them.
  const auto unmarked = [](Transform* t) {
    while (t && t->moved_) t = t->nextSibling_;
    if (t && t->nextSibling_) __builtin_prefetch(t->nextSibling_);
    return t;
  };
  Transform* t = this;
  for (;;) {
    t->moved_ = true;
    for (TransformWatch* w = t->watches_; w; w = w->next_) w->Queue();
    if (Transform* down = unmarked(t->firstChild_)) {
      t = down;
      continue;
    }
    Transform* next = nullptr;
    while (t != this && !(next = unmarked(t->nextSibling_))) t = t->up_;
    if (!next) return;
    t = next;
  }
}

void Transform::Reparent(Transform* up) {
  if (up_ != up) {
    if (up_) {
      (prevSibling_ ? prevSibling_->nextSibling_ : up_->firstChild_) = nextSibling_;
      if (nextSibling_) nextSibling_->prevSibling_ = prevSibling_;
      prevSibling_ = nextSibling_ = nullptr;
    }
    if (up) {
      nextSibling_ = up->firstChild_;
      if (nextSibling_) nextSibling_->prevSibling_ = this;
      up->firstChild_ = this;
    }
  }
  up_ = up;
  // Moved() stops at a marked transform; a new parent must reach everything below.
  moved_ = false;
  Moved();
}

const Transform::Cache& Transform::Rebuild() const {
  const Cache* up = up_ ? &up_->Fresh() : nullptr;
  Cache& c = cache_;
  // T * R * S written out: the rotation's columns scaled, the position as the last column.
  const glm::mat3 r = glm::mat3_cast(rotation_);
  const glm::vec4 x(r[0] * scale_.x, 0), y(r[1] * scale_.y, 0), z(r[2] * scale_.z, 0), t(position_, 1);
  if (up) {
    // Both are affine (last row 0 0 0 1): four columns of three products each.
    const glm::mat4& m = up->world;
    c.world[0] = m[0] * x.x + m[1] * x.y + m[2] * x.z;
    c.world[1] = m[0] * y.x + m[1] * y.y + m[2] * y.z;
    c.world[2] = m[0] * z.x + m[1] * z.y + m[2] * z.z;
    c.world[3] = m[0] * t.x + m[1] * t.y + m[2] * t.z + m[3];
    Quat q = up->worldRotation * rotation_;
    // Unit quaternions stay unit to rounding; only a drift that shows is taken out.
    if (const float n = glm::dot(q, q); std::abs(n - 1) > 1e-6f) q = q * (1 / std::sqrt(n));
    c.worldRotation = q;
    c.lossyScale = up->lossyScale * scale_;
  } else {
    c.world = glm::mat4(x, y, z, t);
    c.worldRotation = rotation_;
    c.lossyScale = scale_;
  }
  c.inverseBuilt = false;
  c.version = g_nextVersion++;
  moved_ = false;
  return c;
}

const glm::mat4& Transform::localToWorld() const { return Fresh().world; }

const glm::mat4& Transform::worldToLocal() const {
  const Cache& c = Fresh();
  if (!c.inverseBuilt) {
    cache_.inverse = glm::inverse(c.world);
    cache_.inverseBuilt = true;
  }
  return c.inverse;
}

Vec3 Transform::position() const { return Vec3(Fresh().world[3]); }

void Transform::SetPosition(const Vec3& world) {
  SetLocalPosition(up_ ? up_->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const { return Fresh().worldRotation; }

void Transform::SetRotation(const Quat& world) {
  SetLocalRotation(up_ ? glm::normalize(glm::inverse(up_->rotation()) * world) : glm::normalize(world));
}

Vec3 Transform::lossyScale() const { return Fresh().lossyScale; }

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(localToWorld() * glm::vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocal() * glm::vec4(world, 1)); }

void Transform::RotateLocal(const Vec3& axis, float degrees) {
  if (glm::length(axis) < 1e-9f) return;
  SetLocalRotation(glm::normalize(rotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(axis))));
}

void Transform::RotateWorld(const Vec3& axis, float degrees) {
  if (glm::length(axis) < 1e-9f) return;
  SetRotation(glm::angleAxis(glm::radians(degrees), glm::normalize(axis)) * rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
  Vec3 d = worldPoint - position();
  if (glm::length(d) < 1e-9f) return;
  SetRotation(LookRotation(d, up));
}

}  // namespace rd

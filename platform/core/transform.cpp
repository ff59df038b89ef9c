#include "platform/core/transform.h"

#include <cassert>

#include "platform/core/scene_object.h"

namespace rd {

namespace {
// Versions are drawn from one counter so that a version never repeats, even on a new parent.
uint64_t g_nextVersion = 1;
uint64_t g_lastPass = 0;
uint64_t g_pass = 0;  // the open read pass, 0 for none
}  // namespace

Transform::ReadPass::ReadPass() {
  assert(g_pass == 0 && "transform read passes do not nest");
  g_pass = ++g_lastPass;
}

Transform::ReadPass::~ReadPass() { g_pass = 0; }

const Transform::Cache& Transform::Fresh() const {
  if (g_pass != 0 && cache_.pass == g_pass) return cache_;
  cache_.pass = g_pass;
  const Transform* p = parent();
  const Cache* up = p ? &p->Fresh() : nullptr;
  const uint64_t parentVersion = up ? up->version : 0;
  Cache& c = cache_;
  if (c.version != 0 && c.parent == p && c.parentVersion == parentVersion && c.position == localPosition &&
      c.rotation == localRotation && c.scale == localScale)
    return c;
  c.parent = p;
  c.parentVersion = parentVersion;
  c.position = localPosition;
  c.rotation = localRotation;
  c.scale = localScale;
  // T * R * S written out: the rotation's columns scaled, the position as the last column.
  const glm::mat3 r = glm::mat3_cast(localRotation);
  const glm::mat4 local(glm::vec4(r[0] * localScale.x, 0), glm::vec4(r[1] * localScale.y, 0),
                        glm::vec4(r[2] * localScale.z, 0), glm::vec4(localPosition, 1));
  if (up) {
    c.world = up->world * local;
    c.worldRotation = glm::normalize(up->worldRotation * localRotation);
    c.lossyScale = up->lossyScale * localScale;
  } else {
    c.world = local;
    c.worldRotation = localRotation;
    c.lossyScale = localScale;
  }
  c.inverseBuilt = false;
  c.version = g_nextVersion++;
  return c;
}

uint64_t Transform::version() const { return Fresh().version; }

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
  if (Transform* p = parent())
    localPosition = p->InverseTransformPoint(world);
  else
    localPosition = world;
}

Quat Transform::rotation() const { return Fresh().worldRotation; }

void Transform::SetRotation(const Quat& world) {
  if (Transform* p = parent())
    localRotation = glm::normalize(glm::inverse(p->rotation()) * world);
  else
    localRotation = glm::normalize(world);
}

Vec3 Transform::lossyScale() const { return Fresh().lossyScale; }

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(localToWorld() * glm::vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocal() * glm::vec4(world, 1)); }

void Transform::RotateLocal(const Vec3& axis, float degrees) {
  if (glm::length(axis) < 1e-9f) return;
  localRotation = glm::normalize(localRotation * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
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

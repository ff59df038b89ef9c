#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.h"

namespace rd {

Transform* Transform::parent() const {
  SceneObject* p = object().parent();
  return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::localToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1), localPosition) * glm::mat4_cast(localRotation) *
                    glm::scale(glm::mat4(1), localScale);
  if (Transform* p = parent()) return p->localToWorld() * local;
  return local;
}

Vec3 Transform::position() const {
  if (Transform* p = parent()) return p->TransformPoint(localPosition);
  return localPosition;
}

void Transform::SetPosition(const Vec3& world) {
  if (Transform* p = parent())
    localPosition = p->InverseTransformPoint(world);
  else
    localPosition = world;
}

Quat Transform::rotation() const {
  if (Transform* p = parent()) return glm::normalize(p->rotation() * localRotation);
  return localRotation;
}

void Transform::SetRotation(const Quat& world) {
  if (Transform* p = parent())
    localRotation = glm::normalize(glm::inverse(p->rotation()) * world);
  else
    localRotation = glm::normalize(world);
}

Vec3 Transform::lossyScale() const {
  if (Transform* p = parent()) return p->lossyScale() * localScale;
  return localScale;
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(localToWorld() * glm::vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1));
}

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

#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values are
// derived on demand from the parent chain (hierarchies here are shallow).

#include <glm/mat4x4.hpp>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class Transform final : public Component {
 public:
  Vec3 localPosition{0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1};

  Transform* parent() const;

  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }
  Vec3 localEulerAngles() const { return ToEuler(localRotation); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 right() const { return rotation() * kRight; }

  glm::mat4 localToWorld() const;
  glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;

  // Turns about `axis` given in local axes (self) or world axes.
  void RotateLocal(const Vec3& axis, float degrees);
  void RotateWorld(const Vec3& axis, float degrees);
  void LookAt(const Vec3& worldPoint, const Vec3& up = kUp);
};

}  // namespace rd

#include "platform/physics/detail/geometry.h"

#include <algorithm>
#include <cmath>

namespace rd::physics_detail {

Vec3 ClosestPointLocal(const ShapeDims& s, const Vec3& p) {
  switch (s.kind) {
    case ShapeKind::Box:
      return glm::clamp(p, -s.halfExtents, s.halfExtents);
    case ShapeKind::Sphere: {
      float d = glm::length(p);
      return d <= s.radius ? p : p * (s.radius / d);
    }
    case ShapeKind::Capsule: {
      Vec3 onAxis(0);
      onAxis[s.axis] = std::clamp(p[s.axis], -s.halfHeight, s.halfHeight);
      Vec3 off = p - onAxis;
      float d = glm::length(off);
      return d <= s.radius ? p : onAxis + off * (s.radius / d);
    }
  }
  return p;
}

float Volume(const ShapeDims& s) {
  constexpr float kPi = 3.14159265f;
  switch (s.kind) {
    case ShapeKind::Box:
      return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ShapeKind::Sphere:
      return 4.f / 3.f * kPi * s.radius * s.radius * s.radius;
    case ShapeKind::Capsule:
      return 4.f / 3.f * kPi * s.radius * s.radius * s.radius + kPi * s.radius * s.radius * 2 * s.halfHeight;
  }
  return 0;
}

float HalfMinExtent(const ShapeDims& s) {
  switch (s.kind) {
    case ShapeKind::Box:
      return std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
    case ShapeKind::Sphere:
    case ShapeKind::Capsule:
      return s.radius;
  }
  return 0;
}

Quat FrameRotation(const Vec3& x, const Vec3& y) {
  Vec3 ax = SafeNormalize(x);
  if (glm::length(ax) < 0.5f) ax = kRight;
  Vec3 sw = y - ax * glm::dot(y, ax);
  if (glm::length(sw) < 1e-4f) sw = std::abs(ax.y) < 0.9f ? kUp - ax * ax.y : kForward - ax * ax.z;
  sw = glm::normalize(sw);
  return glm::normalize(glm::quat_cast(glm::mat3(ax, sw, glm::cross(ax, sw))));
}

bool NearlyEqual(const Pose& a, const Pose& b, float positionTolerance, float rotationTolerance) {
  Vec3 d = a.position - b.position;
  if (glm::dot(d, d) > positionTolerance * positionTolerance) return false;
  // |dot| near 1 means the same orientation (q and -q included).
  return 1.f - std::abs(glm::dot(a.rotation, b.rotation)) <= rotationTolerance;
}

}  // namespace rd::physics_detail

#pragma once
// Shape measures and closed-form closest points for the three collider shapes. No Bullet
// here: the colliders' public headers include this, and queries use it for exact overlap
// tests without touching the narrow phase.

#include <cstdint>

#include "platform/core/math.h"

namespace rd::physics_detail {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

// A collider's shape in world units, in its own frame: origin at the collider's centre,
// axes those of its object.
struct ShapeDims {
  ShapeKind kind = ShapeKind::Box;
  Vec3 halfExtents{0.5f};  // box
  float radius = 0.5f;     // sphere and capsule
  float halfHeight = 0;    // capsule: half the distance between the centres of its caps
  int axis = 1;            // capsule: 0 = x, 1 = y, 2 = z
  bool operator==(const ShapeDims&) const = default;
};

// A rigid placement without scale.
struct Pose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};

  Vec3 Apply(const Vec3& p) const { return position + rotation * p; }
  Vec3 ApplyInverse(const Vec3& p) const { return glm::inverse(rotation) * (p - position); }
  Pose operator*(const Pose& o) const { return {Apply(o.position), glm::normalize(rotation * o.rotation)}; }
  Pose Inverse() const {
    Quat inv = glm::inverse(rotation);
    return {inv * -position, inv};
  }
};

// Where the ray `origin + t * dir` (shape frame, `dir` of unit length) enters the shape, for
// 0 <= t <= maxT: the distance `t` and the outward unit normal there. A ray that starts
// inside the shape, or on its surface, does not hit it. Exact up to float rounding.
bool RayEnter(const ShapeDims& s, const Vec3& origin, const Vec3& dir, float maxT, float& t, Vec3& normal);

// Point of the shape nearest to `p` (both in the shape frame); `p` itself when inside.
Vec3 ClosestPointLocal(const ShapeDims& s, const Vec3& p);
float Volume(const ShapeDims& s);
// Half of the shape's thinnest measure: a move shorter than this cannot jump over a thin wall.
float HalfMinExtent(const ShapeDims& s);
// Rotation whose x axis is `x` and whose y axis is `y` made perpendicular to it.
Quat FrameRotation(const Vec3& x, const Vec3& y);
bool NearlyEqual(const Pose& a, const Pose& b, float positionTolerance, float rotationTolerance);

}  // namespace rd::physics_detail

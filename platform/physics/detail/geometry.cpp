#include "platform/physics/detail/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

namespace {

// Entry into the sphere of `radius` about `centre`, for an origin outside it. Measured from
// the ray's closest approach to the centre, which keeps the precision of a grazing ray (the
// textbook b^2 - c cancels at a few metres).
bool SphereEnter(const Vec3& centre, float radius, const Vec3& o, const Vec3& d, float& t) {
  const Vec3 m = o - centre;
  const float along = -glm::dot(m, d);
  if (glm::dot(m, m) <= radius * radius || along < 0) return false;  // inside, or heading away
  const Vec3 closest = m + along * d;
  const float h2 = radius * radius - glm::dot(closest, closest);
  if (h2 < 0) return false;
  t = along - std::sqrt(h2);
  return true;
}

bool BoxEnter(const Vec3& h, const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal) {
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) {
      if (o[i] <= -h[i] || o[i] >= h[i]) return false;  // parallel to the slab and outside it
      continue;
    }
    const float inv = 1 / d[i];
    float near = (-h[i] - o[i]) * inv;
    float far = (h[i] - o[i]) * inv;
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      axis = i;
    }
    exit = std::min(exit, far);
  }
  if (axis < 0 || enter <= 0 || enter > exit || enter > maxT) return false;
  t = enter;
  normal = Vec3(0);
  normal[axis] = d[axis] > 0 ? -1.f : 1.f;
  return true;
}

bool CapsuleEnter(const ShapeDims& s, const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal) {
  const int a = s.axis;
  const float r = s.radius;
  // Inside (or on) the capsule: no hit.
  Vec3 onAxis(0);
  onAxis[a] = std::clamp(o[a], -s.halfHeight, s.halfHeight);
  if (glm::dot(o - onAxis, o - onAxis) <= r * r) return false;
  float best = std::numeric_limits<float>::infinity();
  // The side: the infinite cylinder's entry, where it lies between the caps' centres.
  Vec3 op = o, dp = d;
  op[a] = 0;
  dp[a] = 0;
  const float qa = glm::dot(dp, dp);
  if (qa > 1e-12f) {
    // As for the sphere, from the closest approach to the axis, in the plane across it.
    const float along = -glm::dot(op, dp) / qa;
    const Vec3 closest = op + along * dp;
    const float h2 = r * r - glm::dot(closest, closest);
    if (h2 >= 0) {
      const float tc = along - std::sqrt(h2 / qa);
      const float at = o[a] + tc * d[a];
      if (tc > 0 && at >= -s.halfHeight && at <= s.halfHeight) {
        best = tc;
        normal = (op + tc * dp) / r;
      }
    }
  }
  // The caps: entries into the two end spheres (the first entry of the union is the first
  // of its parts' entries, the origin being outside all of them).
  for (float end : {-s.halfHeight, s.halfHeight}) {
    Vec3 c(0);
    c[a] = end;
    float ts;
    if (SphereEnter(c, r, o, d, ts) && ts < best) {
      best = ts;
      normal = (o + ts * d - c) / r;
    }
  }
  if (!(best <= maxT)) return false;
  t = best;
  return true;
}

}  // namespace

bool RayEnter(const ShapeDims& s, const Vec3& origin, const Vec3& dir, float maxT, float& t, Vec3& normal) {
  switch (s.kind) {
    case ShapeKind::Box:
      return BoxEnter(s.halfExtents, origin, dir, maxT, t, normal);
    case ShapeKind::Sphere:
      if (!SphereEnter(Vec3(0), s.radius, origin, dir, t) || t > maxT) return false;
      normal = (origin + t * dir) / s.radius;
      return true;
    case ShapeKind::Capsule:
      return CapsuleEnter(s, origin, dir, maxT, t, normal);
  }
  return false;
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

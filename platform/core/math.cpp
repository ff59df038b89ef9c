#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace rd {

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat FromEuler(const Vec3& d) {
  // qy * qx * qz, with the factor of a zero angle (the identity) left out: the product is
  // the same, and most turns (a limb's swing, a heading) are about one axis.
  const Vec3 r = glm::radians(d);
  Quat q = kIdentity;
  bool turned = false;
  const auto then = [&](float angle, const Vec3& axis) {
    if (angle == 0) return;
    const Quat f = glm::angleAxis(angle, axis);
    q = turned ? q * f : f;
    turned = true;
  };
  then(r.y, kUp);
  then(r.x, kRight);
  then(r.z, kForward);
  return q;
}

namespace {
float Wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;
  return w;
}
}  // namespace

Vec3 ToEuler(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // Matrix of q = Ry * Rx * Rz; read the angles back from its columns.
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put the whole turn in yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return kIdentity;
  Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along up: any right axis works; pick one that is stable.
    r = glm::cross(std::abs(f.z) < 0.9f ? kForward : kRight, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float AngleBetween(const Quat& a, const Quat& b) {
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

float AngleBetween(const Vec3& a, const Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-12f || lb < 1e-12f) return 0;
  float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return glm::degrees(std::acos(c));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = AngleBetween(from, to);
  if (angle <= 1e-6f || angle <= maxDegrees) return to;
  float t = std::max(0.0f, maxDegrees) / angle;
  return glm::slerp(from, to, t);
}

Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxDistance) {
  Vec3 d = to - from;
  float len = glm::length(d);
  if (len <= maxDistance || len < 1e-9f) return to;
  return from + d / len * maxDistance;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
  float n2 = glm::dot(normal, normal);
  if (n2 < 1e-12f) return v;
  return v - normal * (glm::dot(v, normal) / n2);
}

Vec3 SafeNormalize(const Vec3& v) {
  float len = glm::length(v);
  return len > 1e-9f ? v / len : Vec3(0);
}

bool ApproxEqual(const Vec3& a, const Vec3& b) {
  Vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

}  // namespace rd

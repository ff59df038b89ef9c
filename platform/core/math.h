#pragma once
// Vector and rotation helpers in the game's conventions: +y is up, +z is forward,
// +x is right. Euler angles are degrees: yaw about y, pitch about x (positive looks
// down), roll about z, applied roll first, then pitch, then yaw.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rd {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static constexpr Color Black(float a = 1) { return {0, 0, 0, a}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
};
Color Lerp(const Color& a, const Color& b, float t);

Quat FromEuler(const Vec3& degrees);
Vec3 ToEuler(const Quat& q);  // each angle in [0, 360)
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
// A zero forward gives the identity; a forward parallel to up keeps a stable result.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// Turns `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float AngleBetween(const Quat& a, const Quat& b);  // degrees
float AngleBetween(const Vec3& a, const Vec3& b);  // degrees, unsigned
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxDistance);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
Vec3 SafeNormalize(const Vec3& v);
// Squared difference below 1e-10: the engine's vector equality.
bool ApproxEqual(const Vec3& a, const Vec3& b);

}  // namespace rd

#pragma once
// What a collision callback learns about the other party. Delivered by reference for the
// length of the call: the pointers stay valid until the end of the frame (destruction is
// deferred), but keep a Ref to hold on to a party past that.

#include <array>
#include <span>

#include "platform/core/math.h"

namespace rd {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
  Vec3 point{0};
  // Unit normal pointing from the other party towards the receiver.
  Vec3 normal{0, 1, 0};
  // Distance between the surfaces along the normal; negative while they overlap.
  float separation = 0;
};

struct Collision {
  static constexpr int kMaxContacts = 4;

  Collider* collider = nullptr;    // the other party's collider
  Rigidbody* rigidbody = nullptr;  // its attached body; null for a static collider
  // The other party's object: its body's object when it has a body, otherwise the
  // collider's own object.
  SceneObject* object = nullptr;
  // The other party's velocity minus the receiver's (linear, at the centres of mass).
  Vec3 relativeVelocity{0};
  int contactCount = 0;
  // Deepest first: GetContact(0) is the point callers act on.
  std::array<ContactPoint, kMaxContacts> points{};

  Transform* transform() const;
  const ContactPoint& GetContact(int i) const { return points[static_cast<size_t>(i)]; }
  std::span<const ContactPoint> contacts() const {
    return {points.data(), static_cast<size_t>(contactCount)};
  }
};

}  // namespace rd

// The tween service's factories: each fills a fresh pool record for its kind.

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

#include "platform/core/saturate.h"
#include "platform/core/transform.h"
#include "platform/tween/detail/tween_record.h"
#include "platform/tween/detail/tween_system_impl.h"
#include "platform/tween/tween_system.h"

namespace rd {

using detail::TweenKind;
using detail::TweenRecord;

namespace {
// Ties the record to one object in three ways: transform is what updates write to, life is how
// Goto notices that the object is gone, and target is the key KillAll compares. hasLife tells an
// object that has died from one that was never bound, since life is empty in both cases.
void Bind(TweenRecord& r, Transform& t) {
  r.transform = Ref<Transform>(&t);
  r.life = Ref<Object>(&t);
  r.hasLife = true;
  // A base subobject may sit at another address than the whole object. Converting to Object first
  // gives the same address that the Object overload of KillAll passes.
  r.target = static_cast<const void*>(static_cast<const Object*>(&t));
}
// An infinite duration (a distance over a speed of 1e-30) becomes the longest finite one,
// so completing the tween still lands on its end instead of on inf / inf.
double NonNegative(float seconds) { return std::min(std::max(0.0, static_cast<double>(seconds)), double{FLT_MAX}); }
}  // namespace

// fill runs before Make returns, so the factories' lambdas may capture their parameters by
// reference and move from them.
template <class Fill>
Tween TweenSystem::Make(TweenKind kind, float duration, Fill&& fill) {
  // Allocate can grow the pool, so the record is looked up only afterwards.
  uint32_t s = impl_->Allocate(kind);
  TweenRecord& r = impl_->records[s];
  fill(r);
  // A negative duration becomes 0, and so does NaN: the comparison inside std::max is then false
  // and keeps its first argument.
  r.duration = NonNegative(duration);
  return Tween(this, s, r.generation);
}

// A float travels in x of a Vec4, so float, int, Vec3 and Color share one kind and one
// interpolation in Apply. The unused components run from 0 to 0.
Tween TweenSystem::MakeFloat(std::function<float()> get, std::function<void(float)> set, float end,
                             float duration) {
  assert(get && set && "a value tween needs a getter and a setter");
  return Make(TweenKind::Value, duration, [&](TweenRecord& r) {
    r.get4 = [get = std::move(get)] { return Vec4(get(), 0, 0, 0); };
    r.set4 = [set = std::move(set)](const Vec4& v) { set(v.x); };
    r.to = Vec4(end, 0, 0, 0);
  });
}

Tween TweenSystem::MakeInt(std::function<int()> get, std::function<void(int)> set, int end, float duration) {
  assert(get && set && "a value tween needs a getter and a setter");
  return Make(TweenKind::Value, duration, [&](TweenRecord& r) {
    r.get4 = [get = std::move(get)] { return Vec4(static_cast<float>(get()), 0, 0, 0); };
    // The cast must saturate: 2147483647 stored as a float is 2147483648, one more than an int can
    // hold.
    r.set4 = [set = std::move(set)](const Vec4& v) { set(SaturatingCast<int>(std::nearbyint(v.x))); };
    r.to = Vec4(static_cast<float>(end), 0, 0, 0);
  });
}

Tween TweenSystem::MakeVec3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                            float duration) {
  assert(get && set && "a value tween needs a getter and a setter");
  return Make(TweenKind::Value, duration, [&](TweenRecord& r) {
    r.get4 = [get = std::move(get)] { return Vec4(get(), 0); };
    r.set4 = [set = std::move(set)](const Vec4& v) { set(Vec3(v)); };
    r.to = Vec4(end, 0);
  });
}

Tween TweenSystem::MakeColor(std::function<Color()> get, std::function<void(Color)> set, Color end,
                             float duration) {
  assert(get && set && "a value tween needs a getter and a setter");
  return Make(TweenKind::Value, duration, [&](TweenRecord& r) {
    // Getter, setter and end value must agree on the order r, g, b, a in x, y, z, w.
    r.get4 = [get = std::move(get)] {
      Color c = get();
      return Vec4(c.r, c.g, c.b, c.a);
    };
    r.set4 = [set = std::move(set)](const Vec4& v) { set(Color{v.x, v.y, v.z, v.w}); };
    r.to = Vec4(end.r, end.g, end.b, end.a);
  });
}

Tween TweenSystem::MakeQuat(std::function<Quat()> get, std::function<void(Quat)> set, Quat end,
                            float duration) {
  assert(get && set && "a value tween needs a getter and a setter");
  // Rotations get their own kind because they are slerped through qFrom and qTo instead of blended
  // per component.
  return Make(TweenKind::Rotation, duration, [&](TweenRecord& r) {
    r.getQ = std::move(get);
    r.setQ = [set = std::move(set)](const Quat& q) { set(q); };
    r.qTo = glm::normalize(end);
  });
}

Tween TweenSystem::Move(Transform& t, const Vec3& end, float duration) {
  return Make(TweenKind::Move, duration, [&](TweenRecord& r) {
    Bind(r, t);
    r.to = Vec4(end, 0);
  });
}

Tween TweenSystem::Rotate(Transform& t, const Quat& end, float duration) {
  return Make(TweenKind::Rotate, duration, [&](TweenRecord& r) {
    Bind(r, t);
    r.qTo = glm::normalize(end);
  });
}

Tween TweenSystem::LookAt(Transform& t, const Vec3& worldPoint, float duration, const Vec3& up) {
  return Make(TweenKind::LookAt, duration, [&](TweenRecord& r) {
    Bind(r, t);
    // Only the point is stored here. Start turns it into qTo, because the direction depends on
    // where the transform is by then.
    r.to = Vec4(worldPoint, 0);
    r.up = up;
  });
}

Tween TweenSystem::RotateBy(Transform& t, const Vec3& eulerDegrees, float duration, RotateSpace space) {
  return Make(TweenKind::RotateBy, duration, [&](TweenRecord& r) {
    Bind(r, t);
    // Holds angles, not an end rotation; Apply scales them and adds the turn to the rotation read
    // at the start.
    r.to = Vec4(eulerDegrees, 0);
    r.space = space;
  });
}

Tween TweenSystem::Scale(Transform& t, const Vec3& end, float duration) {
  return Make(TweenKind::Scale, duration, [&](TweenRecord& r) {
    Bind(r, t);
    r.to = Vec4(end, 0);
  });
}

Tween TweenSystem::ScaleY(Transform& t, float end, float duration) {
  return Make(TweenKind::ScaleY, duration, [&](TweenRecord& r) {
    Bind(r, t);
    // The y scale travels in x; Start and Apply both map it back to the y component.
    r.to = Vec4(end, 0, 0, 0);
  });
}

Tween TweenSystem::MoveBody(Object& body, const Vec3& end, float duration) {
  return Make(TweenKind::Body, duration, [&](TweenRecord& r) {
    // A body leaves transform empty, so life alone tells that it is gone, and it is also what
    // Start and Apply pass to the hooks.
    r.life = Ref<Object>(&body);
    r.hasLife = true;
    r.target = static_cast<const void*>(static_cast<const Object*>(&body));
    r.to = Vec4(end, 0);
  });
}

Sequence TweenSystem::NewSequence() {
  // The duration stays at the 0 set by Allocate and grows as AddChild places children.
  uint32_t s = impl_->Allocate(TweenKind::Sequence);
  return Sequence(this, s, impl_->records[s].generation);
}

}  // namespace rd

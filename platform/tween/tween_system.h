#pragma once
// Tweens: values driven from a start to an end value over time. A World service:
// Tweens(world) (= world.Service<TweenSystem>()).
//
// A tween reads its start value at its first update after its delay, then writes the eased
// value at every update; the last update of a play writes the end value exactly. New tweens
// (also those made inside a tween callback) are first updated by the next update pass of
// their clock: a frame tween made in a behaviour's frame callback moves in the same frame.
//
// Clocks (World::Step runs the passes):
//   Frame, scaled       clock.frameStep, in the frame-tweens phase
//   Frame, unscaled     clock.realStep, same phase
//   Physics, scaled     clock.physicsStep, at each physics step before the simulation
//   Physics, unscaled   the real time one physics step stands for in this frame:
//                       physicsStep × realStep / frameStep. The steps of a frame then add up
//                       to its real step whatever the time scale and step length, so a
//                       launch of d / v seconds takes d / v seconds of real time also in
//                       slow motion. With the time scale at 0 no physics step runs and
//                       physics tweens stand still.
//
// Targets: the transform factories target the Transform (MoveBody the body) and hold it
// weakly; a tween whose target object has been destroyed dies quietly at its next update,
// as if killed, and never writes to it. Getter/setter tweens capture what their functions
// capture: give them SetTarget(component) when that can go away first.
//
// Ints are interpolated as floats and rounded to the nearest integer, halfway to even.
// Vectors and colours interpolate per component, rotations by the shortest arc.
//
// Rigid bodies: the physics layer plugs in through SetBodyHooks. MoveBody then reads the
// body's position once at the start and hands every eased position to movePosition (which
// should sweep the body there at the next physics step). Without hooks MoveBody is a
// programming mistake.
//
// Errors: a getter, setter or body hook that throws kills its tween (logged); a callback
// that throws is logged and the tween goes on.
//
// Steady-state updates do not allocate: tweens live in a pool whose slots are reused;
// creating a tween allocates only for its functions (and the pool's growth).

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/core/math.h"
#include "platform/tween/tween.h"

namespace rd {

class Object;
class Transform;
class World;
namespace detail {
struct TweenRecord;
enum class TweenKind : uint8_t;
}  // namespace detail

struct BodyTweenHooks {
  std::function<Vec3(Object& body)> position;
  std::function<void(Object& body, const Vec3& position)> movePosition;
};

enum class RotateSpace : uint8_t { Local, World };

class TweenSystem {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // Getter/setter tweens of float, int, Vec3, Color and Quat; T comes from `end`
  // (To(get, set, 1.0f, 0.5f) tweens a float, To(get, set, 10, 0.5f) an int).
  template <class T>
  Tween To(std::type_identity_t<std::function<T()>> getter,
           std::type_identity_t<std::function<void(T)>> setter, T end, float duration);

  // World position.
  Tween Move(Transform& t, const Vec3& end, float duration);
  // World rotation.
  Tween Rotate(Transform& t, const Quat& end, float duration);
  // From the rotation at the start to the one that looks from the position at the start at
  // `worldPoint` with `up` (LookRotation); no turn when the point is the position itself.
  Tween LookAt(Transform& t, const Vec3& worldPoint, float duration, const Vec3& up = kUp);
  // Adds a turn of `eulerDegrees` (applied as FromEuler of the interpolated angles) about the
  // transform's own axes (Local) or the world's. The angles are interpolated, not the
  // rotations, so 360 degrees is one full turn per play.
  Tween RotateBy(Transform& t, const Vec3& eulerDegrees, float duration,
                 RotateSpace space = RotateSpace::Local);
  // Local scale, and its y component alone.
  Tween Scale(Transform& t, const Vec3& end, float duration);
  Tween ScaleY(Transform& t, float end, float duration);
  // Position of a rigid body through the body hooks; the body is the target.
  Tween MoveBody(Object& body, const Vec3& end, float duration);

  Sequence NewSequence();

  // Kills every tween whose target is `target`, sequence children included (the sequence
  // goes on without them). Returns how many were killed.
  int KillAll(const void* target, bool complete = false);
  int KillAll(const Object* target, bool complete = false);

  void SetBodyHooks(BodyTweenHooks hooks);

  // Tweens and sequences still to run or running, not counting sequence children.
  size_t activeCount() const;

 private:
  template <class Self>
  friend class detail::TweenHandle;
  friend class Sequence;
  friend class TweenCompletion;
  struct Impl;

  Tween MakeFloat(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  Tween MakeInt(std::function<int()> get, std::function<void(int)> set, int end, float duration);
  Tween MakeVec3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
  Tween MakeColor(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
  Tween MakeQuat(std::function<Quat()> get, std::function<void(Quat)> set, Quat end, float duration);
  // A fresh record of `kind`: `fill` sets what the factory knows, then the duration is set.
  template <class Fill>
  Tween Make(detail::TweenKind kind, float duration, Fill&& fill);

  // For the handles and awaiters: the record of a live or ended tween, null once its slot
  // was reused (or for an empty handle).
  detail::TweenRecord* Find(uint32_t slot, uint32_t generation) const;
  void Kill(uint32_t slot, bool complete);
  void AddChild(uint32_t sequence, float at, bool append, uint32_t child, uint32_t childGeneration);
  void ShiftChildren(uint32_t sequence, float seconds);
  void AddWaiter(uint32_t slot, TweenCompletion& w);
  void RemoveWaiter(uint32_t slot, TweenCompletion& w);
  // Resumes the tween's waiters one by one, each told how the tween ended.
  static void ReleaseWaiters(detail::TweenRecord& r, bool completed);
  // Lets the waiters go without resuming them: the system is going away.
  static void OrphanWaiters(detail::TweenRecord& r);
  static void Unlink(detail::TweenRecord& r, TweenCompletion& w);

  std::unique_ptr<Impl> impl_;
};

TweenSystem& Tweens(World& world);
// The current world's tweens.
TweenSystem& Tweens();

template <class T>
Tween TweenSystem::To(std::type_identity_t<std::function<T()>> getter,
                      std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
  if constexpr (std::is_same_v<T, float>) {
    return MakeFloat(std::move(getter), std::move(setter), end, duration);
  } else if constexpr (std::is_same_v<T, int>) {
    return MakeInt(std::move(getter), std::move(setter), end, duration);
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return MakeVec3(std::move(getter), std::move(setter), end, duration);
  } else if constexpr (std::is_same_v<T, Color>) {
    return MakeColor(std::move(getter), std::move(setter), end, duration);
  } else if constexpr (std::is_same_v<T, Quat>) {
    return MakeQuat(std::move(getter), std::move(setter), end, duration);
  } else {
    static_assert(!sizeof(T), "tweens exist for float, int, Vec3, Color and Quat");
  }
}

}  // namespace rd

#pragma once
// The pooled state of one tween or sequence. Internal to the tween system and its handles.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"

namespace rd::detail {

inline constexpr uint32_t kNoSlot = UINT32_MAX;

enum class TweenKind : uint8_t {
  Value,     // get4/set4 over from..to
  Rotation,  // getQ/setQ over qFrom..qTo
  Move,
  Rotate,
  LookAt,
  RotateBy,
  Scale,
  ScaleY,
  Body,
  Sequence,
};

enum class TweenState : uint8_t {
  Unused,    // a slot never handed out
  Idle,      // made, not yet started
  Running,   // started (may still be waiting out its delay inside a sequence loop)
  Complete,  // ended at its end
  Killed,    // ended by a kill or by its target's death
};

struct TweenRecord {
  uint32_t generation = 0;
  TweenState state = TweenState::Unused;
  // Back in the pool: its functions are gone, but until the slot is handed out again the
  // state still tells how the tween ended.
  bool pooled = false;
  TweenKind kind = TweenKind::Value;
  UpdateOn update = UpdateOn::Frame;
  RotateSpace space = RotateSpace::Local;
  Ease ease = kDefaultEase;
  bool unscaled = false;
  bool paused = false;
  bool started = false;       // start values read, OnStart done
  bool doneThisLoop = false;  // child: its slot has ended in the sequence's current loop
  bool hasLife = false;       // `life` was set: the tween dies with that object

  int loops = 1;  // -1 forever
  int completedLoops = 0;
  double delay = 0;
  double duration = 0;  // one loop; for a sequence, the timeline
  double time = 0;      // local time since the first update, delay included

  const void* target = nullptr;
  Ref<Object> life;
  Ref<Transform> transform;

  Vec4 from{0}, to{0};
  Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
  Vec3 up{0, 1, 0};

  std::function<Vec4()> get4;
  std::function<void(const Vec4&)> set4;
  std::function<Quat()> getQ;
  std::function<void(const Quat&)> setQ;

  std::function<void()> onStart, onUpdate, onStepComplete, onComplete;

  // Sequence: children ordered by slot start, then by insertion.
  std::vector<uint32_t> children;
  // Child: its sequence and where its slot starts on the sequence's timeline.
  uint32_t parent = kNoSlot;
  double slotStart = 0;

  TweenCompletion* waitHead = nullptr;
  TweenCompletion* waitTail = nullptr;

  uint32_t nextFree = kNoSlot;

  bool live() const { return state == TweenState::Idle || state == TweenState::Running; }
  // A child's slot: its delay and all its plays.
  double slotLength() const { return delay + duration * (loops < 1 ? 1 : loops); }
};

}  // namespace rd::detail

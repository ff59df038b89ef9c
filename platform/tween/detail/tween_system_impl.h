#pragma once
// The tween service's state, shared by its update passes (tween_system.cpp) and its factories
// (tween_factories.cpp). Internal to platform/tween.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/tween/detail/tween_record.h"
#include "platform/tween/tween_system.h"

namespace rd {

class World;

struct TweenSystem::Impl {
  World& world;
  uint64_t physicsHook = 0;
  uint64_t frameHook = 0;
  // A deque keeps records in place while callbacks create tweens during an update.
  std::deque<detail::TweenRecord> records;
  std::vector<uint32_t> live;  // top-level slots in creation order; ended ones until compaction
  std::vector<uint32_t> ended;
  uint32_t freeHead = detail::kNoSlot;
  uint32_t freeTail = detail::kNoSlot;
  size_t freeCount = 0;
  int passes = 0;
  bool dirty = false;  // a top-level tween ended or joined a sequence
  BodyTweenHooks hooks;

  explicit Impl(World& w) : world(w) {
    live.reserve(256);
    ended.reserve(64);
    Prewarm(kPrewarmed);
  }

  // Records made up front and pooled: a level's bursts of tweens (a kill's loot flying to
  // the player) then take pooled ones instead of growing the pool in the middle of play.
  static constexpr size_t kPrewarmed = 192;
  void Prewarm(size_t count);

  uint32_t Allocate(detail::TweenKind kind);
  void FreeTree(uint32_t slot);
  void Compact();

  void Pass(UpdateOn which);
  void Goto(detail::TweenRecord& r, double time);
  void GotoValue(detail::TweenRecord& r, double t);
  void GotoSequence(detail::TweenRecord& r, double t);
  void GotoChildren(detail::TweenRecord& seq, double local);
  void RestartChildren(detail::TweenRecord& seq);
  bool Start(detail::TweenRecord& r);
  bool Apply(detail::TweenRecord& r, float eased);
  // OnUpdate, then OnStepComplete once per loop end, then the end when `finished`; each step
  // only while the tween is still live.
  void Report(detail::TweenRecord& r, long loopEnds, bool finished);
  void Finish(detail::TweenRecord& r);
  void MarkEnded(detail::TweenRecord& r, detail::TweenState how);
  void ReleaseTree(detail::TweenRecord& r, bool completed);
  void KillNow(detail::TweenRecord& r);
  void Kill(detail::TweenRecord& r, bool complete);
  int KillIn(detail::TweenRecord& seq, const void* target, bool complete);
  // Runs one callback; false when the tween has ended meanwhile.
  bool Call(detail::TweenRecord& r, std::function<void()> detail::TweenRecord::*member, const char* what);
};

}  // namespace rd

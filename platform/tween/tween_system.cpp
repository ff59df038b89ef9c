/*
 * Advances pooled tween records once per clock pass and ends, releases and recycles them. The two
 * world hooks call Pass, which gives each running top-level record its new time through Goto; that
 * starts it when due and hands over to GotoValue or to GotoSequence, which drives its children
 * through Goto again. User functions run in the middle of this and may create or kill tweens, so
 * the steps check live() after such calls and stop when it is false. Ended records stay in place
 * until the outermost pass compacts the live list, and their slots then queue for reuse.
 */
#include "platform/tween/tween_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/guarded.h"
#include "platform/core/saturate.h"
#include "platform/core/world.h"
#include "platform/tween/detail/tween_record.h"
#include "platform/tween/detail/tween_system_impl.h"

namespace rd {

using detail::kNoSlot;
using detail::TweenKind;
using detail::TweenRecord;
using detail::TweenState;

namespace {

// Slack on time comparisons: summed single-precision steps fall short of round numbers
// (50 physics steps of 0.02f are 0.99999998 s), and a tween must still end on the step that
// reaches its duration.
constexpr double kEps = 1e-6;
// Loop ends handled in one update; beyond that whole loops are skipped (a huge step over a
// tiny loop would otherwise run its callbacks without bound).
constexpr long kMaxLoopEndsPerUpdate = 64;
// Ended slots wait in line this long before reuse, so the handle of a finished tween keeps
// telling how it ended for a good while.
constexpr size_t kReuseAfter = 64;

// glm::slerp negates one end when the dot product is negative, which gives the shorter way round.
// Normalizing removes the rounding error left by the blend.
Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, t)); }

// Runs `f` guarded (a failure is logged as "<place>: <what>"); false when it threw.
template <class F>
bool Guard(const char* place, F&& f) {
  // Set only after f has returned, so an exception leaves it false.
  bool done = false;
  CallGuarded(place, [&] {
    f();
    done = true;
  });
  return done;
}

// Kinds that move a transform, and end when that transform is destroyed.
bool NeedsTransform(TweenKind kind) {
  // The exceptions are listed, so a newly added kind counts as moving a transform until it is
  // named here.
  return kind != TweenKind::Value && kind != TweenKind::Rotation && kind != TweenKind::Body &&
         kind != TweenKind::Sequence;
}

}  // namespace

// ---- pool

uint32_t TweenSystem::Impl::Allocate(TweenKind kind) {
  // Takes the slot that has been free the longest, but only while more than kReuseAfter are free:
  // with 65 free the oldest is reused, with 64 the pool grows. Callers up the stack hold
  // references to records while callbacks create tweens, so the container must keep its elements
  // in place when it grows.
  uint32_t slot;
  if (freeCount > kReuseAfter) {
    slot = freeHead;
    freeHead = records[slot].nextFree;
    if (freeHead == kNoSlot) freeTail = kNoSlot;
    --freeCount;
  } else {
    slot = static_cast<uint32_t>(records.size());
    records.emplace_back();
  }
  TweenRecord& r = records[slot];
  // Outdates the handles of the slot's previous tween. This happens at reuse and not in FreeTree,
  // so until then Find still reaches the ended record.
  ++r.generation;
  r.state = TweenState::Idle;
  r.pooled = false;
  r.kind = kind;
  r.update = UpdateOn::Frame;
  r.space = RotateSpace::Local;
  // A sequence's ease bends the time of all its children, so it starts out linear.
  r.ease = kind == TweenKind::Sequence ? Ease::Linear : kDefaultEase;
  // Functions, children, object references and target are not reset here because FreeTree has
  // already cleared them.
  r.unscaled = r.paused = r.started = r.doneThisLoop = r.hasLife = false;
  r.loops = 1;
  r.completedLoops = 0;
  r.delay = r.duration = r.time = 0;
  r.from = r.to = Vec4(0);
  r.qFrom = r.qTo = kIdentity;
  r.up = kUp;
  r.parent = kNoSlot;
  r.slotStart = 0;
  r.nextFree = kNoSlot;
  live.push_back(slot);
  return slot;
}

// Adds empty slots to the free list. Because Allocate leaves kReuseAfter slots waiting,
// Prewarm(100) on an empty pool serves 36 tweens before it grows.
void TweenSystem::Impl::Prewarm(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto slot = static_cast<uint32_t>(records.size());
    records.emplace_back().pooled = true;
    if (freeTail == kNoSlot)
      freeHead = slot;
    else
      records[freeTail].nextFree = slot;
    freeTail = slot;
    ++freeCount;
  }
}

// Recycles a record and its children, which are no longer in the live list themselves. State and
// generation are left alone so that handles can still ask how the tween ended.
void TweenSystem::Impl::FreeTree(uint32_t slot) {
  TweenRecord& r = records[slot];
  for (size_t i = 0; i < r.children.size(); ++i) FreeTree(r.children[i]);
  r.pooled = true;
  // Dropping the functions releases what they captured now rather than at reuse.
  r.get4 = nullptr;
  r.set4 = nullptr;
  r.getQ = nullptr;
  r.setQ = nullptr;
  r.onStart = r.onUpdate = r.onStepComplete = r.onComplete = nullptr;
  r.children.clear();
  r.transform.reset();
  r.life.reset();
  r.target = nullptr;
  r.nextFree = kNoSlot;
  if (freeTail == kNoSlot)
    freeHead = slot;
  else
    records[freeTail].nextFree = slot;
  freeTail = slot;
  ++freeCount;
}

void TweenSystem::Impl::Compact() {
  // Cleared first: releasing captured objects below may kill further tweens, and that must mark
  // the list dirty again.
  dirty = false;
  size_t w = 0;
  for (size_t i = 0; i < live.size(); ++i) {
    uint32_t s = live[i];
    const TweenRecord& r = records[s];
    if (r.parent != kNoSlot) continue;  // joined a sequence: freed with it
    // Survivors slide down in their old order, so tweens keep updating in the order they were
    // made.
    if (r.live())
      live[w++] = s;
    else
      ended.push_back(s);
  }
  live.resize(w);
  for (uint32_t s : ended) FreeTree(s);
  ended.clear();
}

// ---- updates

void TweenSystem::Impl::Pass(UpdateOn which) {
  const Clock& c = world.clock();
  double scaled, real;
  if (which == UpdateOn::Frame) {
    scaled = c.frameStep;
    real = c.realStep;
  } else {
    scaled = c.physicsStep;
    // At half speed with physicsStep 0.02, realStep 0.016 and frameStep 0.008 this gives 0.04 s
    // per physics step. A frameStep of 0 would divide by zero.
    real = c.frameStep > 0 ? static_cast<double>(c.physicsStep) * c.realStep / c.frameStep : 0.0;
  }
  // Counts nested passes. Only the outermost one may compact, since compacting moves entries under
  // the indices an outer loop is still using.
  ++passes;
  // Tweens made during this pass are appended past `n` and wait for the next one.
  const size_t n = live.size();
  for (size_t i = 0; i < n; ++i) {
    // Indexed afresh each time because callbacks can append to live and move its storage.
    TweenRecord& r = records[live[i]];
    if (!r.live() || r.parent != kNoSlot || r.update != which || r.paused) continue;
    Goto(r, r.time + (r.unscaled ? real : scaled));
  }
  --passes;
  if (passes == 0 && dirty) Compact();
}

// Runs one callback if it is set and tells whether the tween is still live, so that callers stop
// when the callback has ended it.
bool TweenSystem::Impl::Call(TweenRecord& r, std::function<void()> TweenRecord::*member, const char* what) {
  std::function<void()>& stored = r.*member;
  if (stored) {
    // Held aside while it runs, so a callback that replaces it does not destroy it mid-call.
    std::function<void()> fn = std::move(stored);
    stored = nullptr;
    Guard(what, fn);
    if (!stored) stored = std::move(fn);
  }
  return r.live();
}

// Moves a record to an absolute time that includes its delay. The order matters: the check for a
// lost object comes before the delay, so a waiting tween also dies with its target. The state
// leaves Idle even during the delay, and from then on AddChild no longer accepts the tween.
void TweenSystem::Impl::Goto(TweenRecord& r, double time) {
  r.time = time;
  if (r.state == TweenState::Idle) r.state = TweenState::Running;
  if (r.hasLife && !r.life) {
    KillNow(r);
    return;
  }
  if (time + kEps < r.delay) return;
  if (!r.started && !Start(r)) return;
  double t = std::max(0.0, time - r.delay);
  if (r.kind == TweenKind::Sequence)
    GotoSequence(r, t);
  else
    GotoValue(r, t);
}

bool TweenSystem::Impl::Start(TweenRecord& r) {
  // Set before any user function runs, so a getter or OnStart that leads back into Goto cannot
  // start the tween twice.
  r.started = true;
  Transform* tr = r.transform.get();
  if (NeedsTransform(r.kind) && !tr) {
    KillNow(r);
    return false;
  }
  bool ok = Guard("tween start value", [&] {
    switch (r.kind) {
      case TweenKind::Value: r.from = r.get4(); break;
      case TweenKind::Rotation: r.qFrom = r.getQ(); break;
      case TweenKind::Move: r.from = Vec4(tr->position(), 0); break;
      case TweenKind::Rotate: r.qFrom = tr->rotation(); break;
      case TweenKind::LookAt: {
        r.qFrom = tr->rotation();
        // The direction is fixed here from the current position; later movement does not change
        // the end rotation. Too short a direction has no usable orientation, so the tween then
        // holds the rotation it has.
        Vec3 d = Vec3(r.to) - tr->position();
        r.qTo = glm::length(d) > 1e-6f ? LookRotation(d, r.up) : r.qFrom;
        break;
      }
      case TweenKind::RotateBy:
        r.qFrom = r.space == RotateSpace::Local ? tr->localRotation() : tr->rotation();
        break;
      case TweenKind::Scale: r.from = Vec4(tr->localScale(), 0); break;
      case TweenKind::ScaleY: r.from.x = tr->localScale().y; break;
      case TweenKind::Body:
        assert(hooks.position && "MoveBody needs the physics layer's body hooks (SetBodyHooks)");
        r.from = Vec4(hooks.position(*r.life.get()), 0);
        break;
      case TweenKind::Sequence: break;
    }
  });
  if (!ok) {
    KillNow(r);
    return false;
  }
  return Call(r, &TweenRecord::onStart, "tween OnStart");
}

bool TweenSystem::Impl::Apply(TweenRecord& r, float e) {
  // Looked up again on every write because OnStart or an earlier callback may have destroyed the
  // transform.
  Transform* tr = r.transform.get();
  if (NeedsTransform(r.kind) && !tr) {
    KillNow(r);
    return false;
  }
  Vec4 v = r.from + (r.to - r.from) * e;
  bool ok = Guard("tween setter", [&] {
    switch (r.kind) {
      case TweenKind::Value: r.set4(v); break;
      case TweenKind::Rotation: r.setQ(Slerp(r.qFrom, r.qTo, e)); break;
      case TweenKind::Move: tr->SetPosition(Vec3(v)); break;
      case TweenKind::Rotate:
      case TweenKind::LookAt: tr->SetRotation(Slerp(r.qFrom, r.qTo, e)); break;
      case TweenKind::RotateBy: {
        // The turn is built from qFrom each time, so errors do not add up over updates.
        // Multiplying on the right turns about the transform's own axes, on the left about the
        // world's.
        Quat added = FromEuler(Vec3(r.to) * e);
        if (r.space == RotateSpace::Local)
          tr->SetLocalRotation(glm::normalize(r.qFrom * added));
        else
          tr->SetRotation(added * r.qFrom);
        break;
      }
      case TweenKind::Scale: tr->SetLocalScale(Vec3(v)); break;
      // x and z are read back at each update, so something else may change them while y is
      // tweened.
      case TweenKind::ScaleY: tr->SetLocalScale({tr->localScale().x, v.x, tr->localScale().z}); break;
      case TweenKind::Body:
        assert(hooks.movePosition && "MoveBody needs the physics layer's body hooks (SetBodyHooks)");
        hooks.movePosition(*r.life.get(), Vec3(r.from) + (Vec3(r.to) - Vec3(r.from)) * e);
        break;
      case TweenKind::Sequence: break;
    }
  });
  if (!ok) {
    KillNow(r);
    return false;
  }
  return r.live();
}

void TweenSystem::Impl::GotoValue(TweenRecord& r, double t) {
  const double d = r.duration;
  const bool forever = r.loops < 0;
  const long plays = forever ? 0 : r.loops;
  long loop;
  double frac;
  bool finished;
  if (d <= kEps) {
    // Without a length there is nothing to divide by: a finite tween ends at once, an endless one
    // writes its end value at each update and reports no loop ends.
    finished = !forever;
    loop = forever ? r.completedLoops : plays;
    frac = 1;
  } else {
    loop = SaturatingCast<long>(std::floor((t + kEps) / d));
    finished = !forever && loop >= plays;
    if (finished) {
      loop = plays;
      frac = 1;
    } else {
      // kEps can count a loop just before t reaches it, which makes the remainder slightly
      // negative, hence the clamp.
      frac = std::clamp((t - static_cast<double>(loop) * d) / d, 0.0, 1.0);
    }
  }
  // A 1 s step over a 0.001 s loop passes about 1000 ends; 64 are reported and completedLoops
  // jumps over the rest.
  long loopEnds = std::min(loop - r.completedLoops, kMaxLoopEndsPerUpdate);
  r.completedLoops = static_cast<int>(loop);
  // The last write uses exactly 1 whatever the ease curve returns there.
  float eased = finished ? 1.0f : Evaluate(r.ease, static_cast<float>(frac));
  if (!Apply(r, eased)) return;
  Report(r, loopEnds, finished);
}

// Fixes the order of callbacks: OnUpdate, then OnStepComplete per loop end, then completion. A
// callback that ends the tween cuts off the rest.
void TweenSystem::Impl::Report(TweenRecord& r, long loopEnds, bool finished) {
  if (!Call(r, &TweenRecord::onUpdate, "tween OnUpdate")) return;
  for (long k = 0; k < loopEnds; ++k)
    if (!Call(r, &TweenRecord::onStepComplete, "tween OnStepComplete")) return;
  if (finished) Finish(r);
}

// Unlike GotoValue this walks through loop ends one by one, because children must reach their ends
// in each loop and then be reset. With duration 2 and 2 loops, a jump to t = 5 plays the children
// to 2, restarts them, plays them to 2 again and finishes without another restart, so they keep
// their end values.
void TweenSystem::Impl::GotoSequence(TweenRecord& seq, double t) {
  const double d = seq.duration;
  const bool forever = seq.loops < 0;
  const long plays = forever ? 0 : seq.loops;
  if (d <= kEps) {
    // An empty endless sequence idles; an empty finite one ends at its first update.
    if (forever) {
      Call(seq, &TweenRecord::onUpdate, "tween OnUpdate");
      return;
    }
    // Children of zero length at time 0 still get to run.
    GotoChildren(seq, 0);
    if (!seq.live()) return;
    long loopEnds = std::min(plays - seq.completedLoops, kMaxLoopEndsPerUpdate);
    seq.completedLoops = static_cast<int>(plays);
    Report(seq, loopEnds, true);
    return;
  }
  long loop = SaturatingCast<long>(std::floor((t + kEps) / d));
  if (!forever) loop = std::min(loop, plays);
  long handled = 0;
  while (seq.completedLoops < loop) {
    GotoChildren(seq, d);
    if (!seq.live()) return;
    ++seq.completedLoops;
    if (!forever && seq.completedLoops >= plays) {
      Report(seq, 1, true);
      return;
    }
    if (!Call(seq, &TweenRecord::onStepComplete, "tween OnStepComplete")) return;
    RestartChildren(seq);
    if (++handled >= kMaxLoopEndsPerUpdate) seq.completedLoops = static_cast<int>(loop);
  }
  double local = std::clamp(t - static_cast<double>(loop) * d, 0.0, d);
  // The ease remaps time within one loop; the loop ends above pass d itself and so reach every
  // child's end regardless of the curve.
  if (seq.ease != Ease::Linear) local = d * Evaluate(seq.ease, static_cast<float>(local / d));
  GotoChildren(seq, local);
  if (!seq.live()) return;
  Call(seq, &TweenRecord::onUpdate, "tween OnUpdate");
}

// Brings the children to a time within the current loop. For a child at 1 with length 0.5, local
// 1.2 gives it time 0.2, while local 2 gives exactly 0.5, so a large step cannot carry it past its
// end.
void TweenSystem::Impl::GotoChildren(TweenRecord& seq, double local) {
  for (size_t k = 0; k < seq.children.size(); ++k) {
    TweenRecord& c = records[seq.children[k]];
    // A child that has ended in this loop is left alone, so its completion is not reported again.
    if (!c.live() || c.doneThisLoop) continue;
    if (local + kEps < c.slotStart) break;  // children are ordered by slot start
    const double length = c.slotLength();
    const double lt = local - c.slotStart;
    const bool ends = lt + kEps >= length;
    Goto(c, ends ? length : std::max(0.0, lt));
    if (!seq.live()) return;
    if (ends) c.doneThisLoop = true;
  }
}

// Rewinds the children for another loop. started stays set, so they replay from the values read
// the first time and OnStart does not run again. Killed children stay out.
void TweenSystem::Impl::RestartChildren(TweenRecord& seq) {
  for (uint32_t s : seq.children) {
    TweenRecord& c = records[s];
    if (!c.live()) continue;
    c.doneThisLoop = false;
    c.completedLoops = 0;
    c.time = 0;
    if (c.kind == TweenKind::Sequence) RestartChildren(c);
  }
}

void TweenSystem::Impl::Finish(TweenRecord& r) {
  if (r.parent == kNoSlot) {
    // Marked before OnComplete and the waiters run, so they already see the tween as ended.
    MarkEnded(r, TweenState::Complete);
    dirty = true;
  } else {
    // A child stays live, since the next loop of its sequence may play it again.
    r.doneThisLoop = true;
  }
  Call(r, &TweenRecord::onComplete, "tween OnComplete");
  ReleaseWaiters(r, true);
}

// ---- ending

void TweenSystem::Impl::MarkEnded(TweenRecord& r, TweenState how) {
  r.state = how;
  // Children that ended earlier on their own keep their own outcome.
  for (uint32_t s : r.children)
    if (records[s].live()) MarkEnded(records[s], how);
}

void TweenSystem::Impl::ReleaseTree(TweenRecord& r, bool completed) {
  for (size_t i = 0; i < r.children.size(); ++i) ReleaseTree(records[r.children[i]], completed);
  ReleaseWaiters(r, completed);
}

// Ends a tween without OnComplete and tells its waiters that it did not complete. Calling it on an
// ended tween does nothing.
void TweenSystem::Impl::KillNow(TweenRecord& r) {
  if (!r.live()) return;
  // Everything is marked before any waiter runs, so resumed code sees the whole tree ended.
  MarkEnded(r, TweenState::Killed);
  if (r.parent == kNoSlot) dirty = true;
  ReleaseTree(r, false);
}

void TweenSystem::Impl::Kill(TweenRecord& r, bool complete) {
  if (!r.live()) return;
  if (!complete) {
    KillNow(r);
    return;
  }
  if (r.parent != kNoSlot) {
    // A child completes its slot and then leaves its sequence for good.
    if (!r.doneThisLoop) Goto(r, r.slotLength());
    if (r.live()) MarkEnded(r, TweenState::Complete);
    return;
  }
  // An endless tween is cut to end with its current play. With 3 loops done, delay 1 and duration
  // 2, loops becomes 4 and the time below is 9.
  if (r.loops < 0) r.loops = r.completedLoops + 1;
  Goto(r, r.delay + r.duration * r.loops);
}

// Searches nested sequences for tweens of the target. A matching sequence counts as one, and its
// children are not counted separately.
int TweenSystem::Impl::KillIn(TweenRecord& seq, const void* target, bool complete) {
  int count = 0;
  for (size_t k = 0; k < seq.children.size(); ++k) {
    TweenRecord& c = records[seq.children[k]];
    if (!c.live()) continue;
    if (c.target == target) {
      Kill(c, complete);
      ++count;
    } else if (c.kind == TweenKind::Sequence) {
      count += KillIn(c, target, complete);
    }
  }
  return count;
}

// ---- waiters

void TweenSystem::Unlink(TweenRecord& r, TweenCompletion& w) {
  if (w.prev_)
    w.prev_->next_ = w.next_;
  else
    r.waitHead = w.next_;
  if (w.next_)
    w.next_->prev_ = w.prev_;
  else
    r.waitTail = w.prev_;
  w.prev_ = w.next_ = nullptr;
  w.linked_ = false;
}

void TweenSystem::ReleaseWaiters(TweenRecord& r, bool completed) {
  // One at a time from the head: a resumed waiter may end or destroy the ones after it.
  while (TweenCompletion* w = r.waitHead) {
    Unlink(r, *w);
    w->completed_ = completed;
    // Resuming may destroy w, so it is unlinked and its handle copied first, and w is not touched
    // afterwards.
    std::coroutine_handle<> h = w->handle_;
    h.resume();
  }
}

void TweenSystem::OrphanWaiters(TweenRecord& r) {
  while (TweenCompletion* w = r.waitHead) {
    Unlink(r, *w);
    // Tells the waiter that there is no system left to call.
    w->system_ = nullptr;
  }
}

// Appends at the tail, so waiters resume in the order they began to wait.
void TweenSystem::AddWaiter(uint32_t slot, TweenCompletion& w) {
  TweenRecord& r = impl_->records[slot];
  w.prev_ = r.waitTail;
  w.next_ = nullptr;
  if (r.waitTail)
    r.waitTail->next_ = &w;
  else
    r.waitHead = &w;
  r.waitTail = &w;
  w.linked_ = true;
}

void TweenSystem::RemoveWaiter(uint32_t slot, TweenCompletion& w) { Unlink(impl_->records[slot], w); }

// ---- the service

TweenSystem::TweenSystem(World& world) : impl_(std::make_unique<Impl>(world)) {
  impl_->physicsHook = world.AddHook(Phase::PhysicsStepBegin, [this] { impl_->Pass(UpdateOn::Physics); });
  impl_->frameHook = world.AddHook(Phase::FrameTweens, [this] { impl_->Pass(UpdateOn::Frame); });
}

TweenSystem::~TweenSystem() {
  // The hooks capture this, so they must go before the records do.
  impl_->world.RemoveHook(impl_->physicsHook);
  impl_->world.RemoveHook(impl_->frameHook);
  for (TweenRecord& r : impl_->records) OrphanWaiters(r);
}

TweenSystem& Tweens(World& world) { return world.Service<TweenSystem>(); }

TweenSystem& Tweens() {
  World* w = World::Current();
  assert(w && "tweens made with no world running");
  return w->Service<TweenSystem>();
}

// Accepts a handle only for the tween it was made for: after reuse the slot's generation is higher
// and the result is null. The Unused check rejects slots that have not held a tween.
TweenRecord* TweenSystem::Find(uint32_t slot, uint32_t generation) const {
  if (slot >= impl_->records.size()) return nullptr;
  TweenRecord& r = impl_->records[slot];
  return r.generation == generation && r.state != TweenState::Unused ? &r : nullptr;
}

// Takes no generation, so the caller must have checked its handle with Find.
void TweenSystem::Kill(uint32_t slot, bool complete) { impl_->Kill(impl_->records[slot], complete); }

void TweenSystem::AddChild(uint32_t sequence, float at, bool append, uint32_t child,
                           uint32_t childGeneration) {
  TweenRecord& seq = impl_->records[sequence];
  TweenRecord* c = Find(child, childGeneration);
  assert(!seq.started && "a sequence is built before it starts");
  assert(c && c->state == TweenState::Idle && c->parent == kNoSlot && child != sequence &&
         "a sequence takes a tween that has not started and belongs to no sequence");
  assert(c->loops >= 1 && "a tween inside a sequence cannot loop forever");
  // With asserts compiled out, an unsuitable child is ignored and the sequence stays as it was.
  if (!c || c->state != TweenState::Idle || c->parent != kNoSlot || child == sequence) return;
  c->parent = sequence;
  // In a sequence of 2 s, appending a child of 1.5 s starts it at 2 and makes the duration 3.5.
  // Placing a 1 s child at 1 then leaves 3.5 unchanged.
  c->slotStart = append ? seq.duration : std::max(0.0, static_cast<double>(at));
  seq.duration = std::max(seq.duration, c->slotStart + c->slotLength());
  auto& kids = seq.children;
  // upper_bound puts a child after those with the same start, so ties play in the order they were
  // added. GotoChildren relies on this sorting to stop early.
  auto pos = std::upper_bound(kids.begin(), kids.end(), c->slotStart,
                              [&](double start, uint32_t s) { return start < impl_->records[s].slotStart; });
  kids.insert(pos, child);
  // Makes the next compaction take the child out of the live list.
  impl_->dirty = true;
}

void TweenSystem::ShiftChildren(uint32_t sequence, float seconds) {
  TweenRecord& seq = impl_->records[sequence];
  assert(!seq.started && "a sequence is built before it starts");
  // The same shift for all keeps the children sorted.
  for (uint32_t s : seq.children) impl_->records[s].slotStart += seconds;
  seq.duration += seconds;
}

int TweenSystem::KillAll(const void* target, bool complete) {
  // Tweens without a target hold null, so a null argument would otherwise match them all.
  if (!target) return 0;
  int count = 0;
  // Tweens made by the callbacks of those killed here are not looked at.
  const size_t n = impl_->live.size();
  for (size_t i = 0; i < n; ++i) {
    TweenRecord& r = impl_->records[impl_->live[i]];
    // Joined children can still be in the live list until it is compacted; they are reached
    // through their sequence instead, which avoids counting them twice.
    if (!r.live() || r.parent != kNoSlot) continue;
    if (r.target == target) {
      impl_->Kill(r, complete);
      ++count;
    } else if (r.kind == TweenKind::Sequence) {
      count += impl_->KillIn(r, target, complete);
    }
  }
  return count;
}

int TweenSystem::KillAll(const Object* target, bool complete) {
  return KillAll(static_cast<const void*>(target), complete);
}

void TweenSystem::SetBodyHooks(BodyTweenHooks hooks) { impl_->hooks = std::move(hooks); }

size_t TweenSystem::activeCount() const {
  size_t n = 0;
  for (uint32_t s : impl_->live) {
    const TweenRecord& r = impl_->records[s];
    // The list may still hold ended tweens and joined children, so its size cannot be used. Paused
    // and delayed tweens do count.
    n += r.live() && r.parent == kNoSlot ? 1 : 0;
  }
  return n;
}

}  // namespace rd

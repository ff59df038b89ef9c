/*
 * Resolves a handle to its pooled record by slot and generation on each call, then reads or
 * changes that record. Setters write straight into a live record and return the handle for
 * chaining, while kills and changes to a sequence's children go through the TweenSystem. The
 * awaiter uses the same lookup: it answers at once for an ended tween and otherwise joins the
 * tween's list of waiters until the system resumes it.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cassert>

#include "platform/tween/detail/tween_record.h"
#include "platform/tween/tween_system.h"

namespace rd {

using detail::TweenRecord;
using detail::TweenState;

TweenCompletion::TweenCompletion(TweenSystem* system, uint32_t slot, uint32_t generation)
    : system_(system), slot_(slot), generation_(generation) {}

// The awaiter lives in the coroutine's frame and the tween's list holds plain pointers to it, so a
// coroutine destroyed while waiting must take itself off that list.
TweenCompletion::~TweenCompletion() {
  if (linked_ && system_) system_->RemoveWaiter(slot_, *this);
}

// Suspends only for a live tween. An empty handle or a reused slot has no record, so the wait ends
// at once with false, even if that tween once completed.
bool TweenCompletion::await_ready() {
  TweenRecord* r = system_ ? system_->Find(slot_, generation_) : nullptr;
  if (r && r->live()) return false;
  completed_ = r && r->state == TweenState::Complete;
  return true;
}

// system_ cannot be null here, since await_ready returns false only after finding a record through
// it. The coroutine handle is stored first so that a listed waiter can be resumed.
void TweenCompletion::await_suspend(std::coroutine_handle<> h) {
  handle_ = h;
  system_->AddWaiter(slot_, *this);
}

namespace detail {

template <class Self>
bool TweenHandle<Self>::IsActive() const {
  TweenRecord* r = Record();
  return r && r->live();
}

template <class Self>
bool TweenHandle<Self>::IsComplete() const {
  TweenRecord* r = Record();
  return r && r->state == TweenState::Complete;
}

// The record's time includes the delay: with a delay of 0.5, a time of 0.3 reads as 0 and a time
// of 2 as 1.5.
template <class Self>
float TweenHandle<Self>::Elapsed() const {
  TweenRecord* r = Record();
  return r ? static_cast<float>(std::max(0.0, r->time - r->delay)) : 0.0f;
}

template <class Self>
float TweenHandle<Self>::Duration() const {
  TweenRecord* r = Record();
  return r ? static_cast<float>(r->duration) : 0.0f;
}

template <class Self>
TweenRecord* TweenHandle<Self>::Record() const {
  return system_ ? system_->Find(slot_, generation_) : nullptr;
}

// Settings apply to tweens that are still to run or running; an ended one ignores them.
template <class Self>
TweenRecord* TweenHandle<Self>::LiveRecord() const {
  TweenRecord* r = Record();
  return r && r->live() ? r : nullptr;
}

template <class Self>
Self& TweenHandle<Self>::SetEase(Ease ease) {
  if (TweenRecord* r = LiveRecord()) {
    assert((r->kind != TweenKind::Sequence || IsMonotonic(ease)) && "a sequence's ease must not turn back");
    r->ease = ease;
  }
  return self();
}

// A child's delay counts in its slot length, so changing it once the slot is placed would leave
// the timeline built on the old length. Negative delays become 0.
template <class Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
  if (TweenRecord* r = LiveRecord()) {
    assert(r->parent == kNoSlot && "set a child's delay before adding it to its sequence");
    r->delay = std::max(0.0f, seconds);
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetLoops(int count) {
  if (TweenRecord* r = LiveRecord()) {
    assert(r->parent == kNoSlot && "set a child's loops before adding it to its sequence");
    // -5 is stored as -1, 0 as 1 and 3 as 3, so the stored count is never 0.
    r->loops = count < 0 ? -1 : std::max(1, count);
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetUpdate(UpdateOn on) {
  if (TweenRecord* r = LiveRecord()) r->update = on;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetUnscaled(bool unscaled) {
  if (TweenRecord* r = LiveRecord()) r->unscaled = unscaled;
  return self();
}

// Changes only the target pointer; an object set earlier as the tween's life stays in force.
template <class Self>
Self& TweenHandle<Self>::SetTarget(const void* target) {
  if (TweenRecord* r = LiveRecord()) r->target = target;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetTarget(const Object* target) {
  if (TweenRecord* r = LiveRecord()) {
    r->target = static_cast<const void*>(target);
    r->life = Ref<Object>(const_cast<Object*>(target));
    // Tells a tween that was never tied to an object from one whose object is gone. A null target
    // unties it.
    r->hasLife = target != nullptr;
  }
  return self();
}

// Each event holds one function, so a second call replaces the first. Assigning from inside the
// running callback would destroy the function being executed.
template <class Self>
Self& TweenHandle<Self>::OnStart(std::function<void()> fn) {
  if (TweenRecord* r = LiveRecord()) r->onStart = std::move(fn);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnUpdate(std::function<void()> fn) {
  if (TweenRecord* r = LiveRecord()) r->onUpdate = std::move(fn);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnStepComplete(std::function<void()> fn) {
  if (TweenRecord* r = LiveRecord()) r->onStepComplete = std::move(fn);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnComplete(std::function<void()> fn) {
  if (TweenRecord* r = LiveRecord()) r->onComplete = std::move(fn);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::Pause() {
  if (TweenRecord* r = LiveRecord()) r->paused = true;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::Play() {
  if (TweenRecord* r = LiveRecord()) r->paused = false;
  return self();
}

// The system's Kill gets the slot without a generation, so the live check must come first: a stale
// handle could otherwise end the slot's new tween.
template <class Self>
void TweenHandle<Self>::Kill(bool complete) {
  if (LiveRecord()) system_->Kill(slot_, complete);
}

// The member bodies are visible only here, so other files link against these two instantiations;
// another handle type would need its own line.
template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

}  // namespace detail

// Slot numbers mean something only within one system, hence the assert. The true flag asks for the
// end of the timeline, where Insert passes false and a start time.
Sequence& Sequence::Append(Tween t) {
  if (LiveRecord()) {
    assert(t.system_ == system_ && "a sequence takes tweens of its own world");
    system_->AddChild(slot_, 0, true, t.slot_, t.generation_);
  }
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween t) {
  if (LiveRecord()) {
    assert(t.system_ == system_ && "a sequence takes tweens of its own world");
    system_->AddChild(slot_, atSeconds, false, t.slot_, t.generation_);
  }
  return *this;
}

// A gap is no child, just a longer timeline: after 2 seconds of tweens, an interval of 0.5 makes
// the next Append start at 2.5.
Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenRecord* r = LiveRecord()) {
    assert(!r->started && "a sequence is built before it starts");
    r->duration += std::max(0.0f, seconds);
  }
  return *this;
}

// Unlike a gap at the end, this one moves the start of existing children, so the system does the
// work.
Sequence& Sequence::PrependInterval(float seconds) {
  if (LiveRecord()) system_->ShiftChildren(slot_, std::max(0.0f, seconds));
  return *this;
}

}  // namespace rd

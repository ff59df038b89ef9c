#include "platform/core/component.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/tasks/waits.h"

namespace rd {

namespace detail {
int NextCastSlot() {
  static int next = 0;
  return next++;
}

ClassCasts& CastsOf(const std::type_info& cls) {
  // Keyed by the type_info's address: a class seen through two copies of its type_info
  // just gets two entries, each answered for that class. Entries never move.
  static std::unordered_map<const std::type_info*, ClassCasts> all;
  return all[&cls];
}
}  // namespace detail

Transform& Component::transform() const { return object_->transform(); }

World& Component::world() const {
  World* w = object_->world();
  return w ? *w : *World::Current();
}

Behaviour::~Behaviour() {
  destroying_ = true;  // nothing freed here may start more work on it
  StopEverything();
}

void Behaviour::set_enabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  // Null until the component is attached: the scene loader and Instantiate set the flag on
  // fresh components, and attaching honours it.
  SceneObject* o = object_;
  World* w = o ? o->world() : nullptr;
  if (!w || !created() || destroying_) return;
  if (v && !activated_ && o->activeInHierarchy())
    w->ActivateBehaviour(*this);
  else if (!v && activated_)
    w->DeactivateBehaviour(*this);
}

void Behaviour::Prune(std::vector<Task<void>>& tasks) {
  std::erase_if(tasks, [](Task<void>& t) { return t.done(); });
}

bool Behaviour::MayRunRoutines() const {
  if (activated_) return true;
  return enabled_ && !destroying_ && alive() && object_ && object_->world() && object_->activeInHierarchy();
}

bool Behaviour::StartRoutine(Task<void> routine) {
  if (routine.done()) return false;  // a failed, finished routine logs when dropped here
  routine.ReportFailureWhenDone();
  if (!MayRunRoutines()) {
    log::Errorf("StartRoutine: {} is not active and enabled; the routine is stopped", name());
    routine.Cancel();
    return false;
  }
  Prune(routines_);
  routines_.push_back(std::move(routine));
  return true;
}

void Behaviour::StopAllRoutines() {
  // Moved out first: a cancelled routine's clean-up may start another routine.
  std::vector<Task<void>> stopping = std::move(routines_);
  routines_.clear();
  for (auto& r : stopping) r.Cancel();
}

void Behaviour::StopEverything() {
  // Until both lists stay empty: freeing a frame may start more work on this behaviour.
  while (!routines_.empty() || !tasks_.empty()) {
    StopAllRoutines();
    std::vector<Task<void>> stopping = std::move(tasks_);
    tasks_.clear();
    for (auto& t : stopping) t.Cancel();
  }
}

void Behaviour::Run(Task<void> task) {
  if (task.done()) return;
  task.ReportFailureWhenDone();
  if (destroying_ || !alive()) {
    task.Cancel();
    return;
  }
  Prune(tasks_);
  tasks_.push_back(std::move(task));
}

size_t Behaviour::running_routines() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const Task<void>& t) { return !t.done(); }));
}

namespace {
Task<void> InvokeAfter(Ref<Behaviour> self, std::string op, float seconds) {
  co_await WaitSeconds(seconds);
  Behaviour* b = self.get();
  if (!b) co_return;
  const TypeInfo* t = b->type();
  if (!t || !t->invoke(*b, op)) log::Errorf("InvokeLater: {} has no operation \"{}\"", b->name(), op);
}
}  // namespace

void Behaviour::InvokeLater(std::string op, float seconds) {
  Run(InvokeAfter(Ref<Behaviour>(this), std::move(op), seconds));
}

}  // namespace rd

#pragma once
// An engine-raised event whose handlers fail alone: a handler that throws (anything, not
// only a std::exception) is logged with the event's owner and moment, and the handlers after
// it still run. Otherwise an Event (subscription order, snapshot per raise, Connections).
// The physics world raises these between steps, where no caller could catch on a handler's
// behalf.

#include <string>
#include <utility>

#include "platform/core/guarded.h"
#include "platform/core/object.h"
#include "platform/events/event.h"

namespace rd {

template <class... Args>
class GuardedEvent {
 public:
  using Handler = typename Event<Args...>::Handler;

  // `owner` names the failing party in the log; `moment` is a literal ("contact step").
  GuardedEvent(Object& owner, const char* moment) : owner_(&owner), moment_(moment) {}

  [[nodiscard]] Connection Subscribe(Handler h) {
    // The owner is reached through its Ref: a handler may destroy it before throwing.
    return event_.Subscribe([h = std::move(h), owner = owner_, moment = moment_](Args... args) {
      try {
        h(args...);
      } catch (...) {
        // Logged the engine's one way: CallGuarded rethrows the error under way and catches it.
        static const Named gone("a destroyed object");
        const Object* o = owner.get();
        CallGuarded(o ? *o : gone, moment, [] { throw; });
      }
    });
  }
  void Raise(Args... args) { event_.Raise(args...); }
  bool HasSubscribers() const { return event_.HasSubscribers(); }
  size_t SubscriberCount() const { return event_.SubscriberCount(); }

 private:
  // A stand-in carrying the name for the log line.
  struct Named : Object {
    explicit Named(std::string n) { set_name(std::move(n)); }
  };
  Event<Args...> event_;
  Ref<Object> owner_;
  const char* moment_;
};

}  // namespace rd

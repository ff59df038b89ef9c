#pragma once
// Multicast events. Handlers run synchronously, in subscription order, inside Raise.
//
// Re-entrancy rule: the handler list is snapshotted when a raise begins. A handler that
// subscribes during a raise is first called by the next raise; a handler unsubscribed
// during a raise is still called by the raise under way if it had not run yet (its
// function object is kept alive until the outermost raise ends), but not by any raise that
// begins after the unsubscription, nested ones included. Raising the same event from one of
// its handlers is allowed and uses its own snapshot.
//
// Failures: Raise lets a handler's exception out to the raiser and calls no further
// handler; the event stays consistent (the raise is over, unsubscriptions take effect).
// RaiseGuarded calls each handler through a guard the raiser gives, so the engine's own
// raises (clicks, input sampling, physics callbacks) let one failing handler fail alone.
//
// Subscribe returns a Connection; dropping or resetting it ends the subscription.
// Disconnecting twice, or after the event is gone, is a no-op.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rd {

namespace detail {
struct EventCoreBase {
  virtual ~EventCoreBase() = default;
  virtual void Remove(uint64_t id) = 0;
};
}  // namespace detail

class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::EventCoreBase> core, uint64_t id) : core_(std::move(core)), id_(id) {}
  Connection(Connection&& o) noexcept : core_(std::move(o.core_)), id_(std::exchange(o.id_, 0)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      core_ = std::move(o.core_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (id_ == 0) return;
    if (auto c = core_.lock()) c->Remove(id_);
    id_ = 0;
    core_.reset();
  }
  bool connected() const { return id_ != 0 && !core_.expired(); }

 private:
  std::weak_ptr<detail::EventCoreBase> core_;
  uint64_t id_ = 0;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : core_(std::make_shared<Core>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Connection Subscribe(Handler h) {
    uint64_t id = ++core_->next_id;
    core_->slots.push_back(std::make_unique<Slot>(Slot{id, std::move(h), true, 0}));
    return Connection(core_, id);
  }

  void Raise(Args... args) {
    RaiseGuarded([](auto&& call) { call(); }, static_cast<Args&&>(args)...);
  }

  // `guard(call)` is invoked once per handler; `call()` runs that handler. The guard may
  // catch what the handler throws; what it lets through ends the raise.
  template <class Guard>
  void RaiseGuarded(Guard&& guard, Args... args) {
    // Keeps the core alive if a handler destroys the object that owns this event.
    std::shared_ptr<Core> keep = core_;
    Core& c = *keep;
    const size_t n = c.slots.size();
    const uint64_t raise = ++c.raises;
    // Ends the raise however the handlers leave it, so unsubscribed slots are compacted.
    struct Depth {
      Core& c;
      explicit Depth(Core& core) : c(core) { ++c.raising; }
      ~Depth() {
        if (--c.raising == 0 && c.dirty) c.Compact();
      }
    } depth(c);
    for (size_t i = 0; i < n; ++i) {
      // Slots are boxed so a handler that subscribes (and so grows the vector) does not
      // move the function object that is running.
      Slot* s = c.slots[i].get();
      if (!s->live && s->removedAt < raise) continue;
      Handler& fn = s->fn;
      guard([&] { fn(args...); });
    }
  }

  bool HasSubscribers() const {
    for (const auto& s : core_->slots)
      if (s->live) return true;
    return false;
  }
  size_t SubscriberCount() const {
    size_t n = 0;
    for (const auto& s : core_->slots) n += s->live ? 1 : 0;
    return n;
  }

 private:
  struct Slot {
    uint64_t id;
    Handler fn;
    bool live;
    // Number of the last raise begun before the unsubscription: later raises skip it.
    uint64_t removedAt = 0;
  };
  struct Core : detail::EventCoreBase {
    std::vector<std::unique_ptr<Slot>> slots;
    uint64_t next_id = 0;
    uint64_t raises = 0;
    int raising = 0;
    bool dirty = false;
    void Remove(uint64_t id) override {
      for (auto& s : slots) {
        if (s->id == id && s->live) {
          s->live = false;
          s->removedAt = raises;
          dirty = true;
          break;
        }
      }
      if (raising == 0 && dirty) Compact();
    }
    void Compact() {
      std::erase_if(slots, [](const std::unique_ptr<Slot>& s) { return !s->live; });
      dirty = false;
    }
  };
  std::shared_ptr<Core> core_;
};

}  // namespace rd

/*
 * Raises events whose handlers record their calls, and checks who is called, in what order, when
 * handlers subscribe, unsubscribe, raise again, throw or destroy the event. A subscription lasts
 * as long as the Connection that Subscribe returns, so the tests keep connections in locals and
 * end them by scope, by Disconnect or with their owner. A raise works on the list as it stood when
 * that raise began, which explains most of the expected sequences.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/events/event.h"

namespace rd {
namespace {

TEST(EventTest, RaisesInSubscriptionOrderAndConnectionEndsSubscription) {
  Event<int> e;
  std::vector<std::string> seen;
  Connection a = e.Subscribe([&](int v) { seen.push_back("a" + std::to_string(v)); });
  {
    // This connection ends with the inner block, so the raise of 2 reaches a alone.
    Connection b = e.Subscribe([&](int v) { seen.push_back("b" + std::to_string(v)); });
    e.Raise(1);
  }
  e.Raise(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "a2"}));
}

TEST(EventTest, ListIsSnapshottedAtRaise) {
  Event<> e;
  std::vector<std::string> seen;
  Connection late, second;
  Connection first = e.Subscribe([&] {
    seen.push_back("first");
    // Without the check the second raise would subscribe again and replace the connection that is
    // due to run in it.
    if (!late.connected()) late = e.Subscribe([&] { seen.push_back("late"); });
    second.Disconnect();
  });
  second = e.Subscribe([&] { seen.push_back("second"); });
  e.Raise();  // second still runs this time; late does not
  e.Raise();  // second is gone; late runs
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "first", "late"}));
}

TEST(EventTest, NestedRaiseAndDisconnectTwiceAreSafe) {
  Event<int> e;
  int depth = 0, calls = 0;
  Connection c = e.Subscribe([&](int n) {
    ++calls;
    if (n > 0) {
      ++depth;
      e.Raise(n - 1);
    }
  });
  // The handler calls itself through the event with 3, 2, 1 and 0, which makes four calls.
  e.Raise(3);
  EXPECT_EQ(calls, 4);
  c.Disconnect();
  c.Disconnect();
  e.Raise(0);
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(e.HasSubscribers());
}

TEST(EventTest, NestedRaiseSeesWhatWasUnsubscribedBeforeItBegan) {
  Event<int> e;
  std::vector<std::string> seen;
  Connection second;
  Connection first = e.Subscribe([&](int depth) {
    seen.push_back("first" + std::to_string(depth));
    if (depth == 0) {
      second.Disconnect();
      e.Raise(1);  // begins after the unsubscription: second is not in its list
    }
  });
  second = e.Subscribe([&](int depth) { seen.push_back("second" + std::to_string(depth)); });
  e.Raise(0);
  // The nested raise runs to its end inside the first handler, then the outer one goes on with its
  // older list and still calls second.
  EXPECT_EQ(seen, (std::vector<std::string>{"first0", "first1", "second0"}));
}

// A listener owned by a menu that goes away: it unsubscribes when destroyed.
struct Listener {
  // Must stay declared before the connection: members are destroyed in reverse order, so the
  // subscription ends while the counter still exists.
  std::unique_ptr<int> calls = std::make_unique<int>(0);
  Connection connection;
  // The handler holds this, so a Listener has to stay at one address while subscribed; the test
  // keeps it on the heap.
  explicit Listener(Event<>& e) : connection(e.Subscribe([this] { ++*calls; })) {}
};

TEST(EventTest, AHandlerThatThrowsLeavesTheEventWorking) {
  Event<> e;
  Connection thrower = e.Subscribe([] { throw std::runtime_error("bad click"); });
  auto menu = std::make_unique<Listener>(e);
  EXPECT_THROW(e.Raise(), std::runtime_error);
  EXPECT_EQ(*menu->calls, 0) << "a plain raise stops at the failure";
  menu.reset();
  thrower.Disconnect();
  e.Raise();  // neither the thrower nor the destroyed menu may be called
  EXPECT_FALSE(e.HasSubscribers());
  int later = 0;
  Connection c = e.Subscribe([&] { ++later; });
  e.Raise();
  EXPECT_EQ(later, 1);
}

TEST(EventTest, AGuardedRaiseCallsEveryHandlerWhateverTheOthersThrow) {
  Event<int> e;
  std::vector<std::string> seen, failures;
  Connection a = e.Subscribe([&](int) { throw std::runtime_error("std"); });
  Connection b = e.Subscribe([&](int) { throw 42; });
  Connection c = e.Subscribe([&](int v) { seen.push_back("c" + std::to_string(v)); });
  // Receives the call to one handler at a time, so a failure caught here ends that call and not
  // the raise.
  auto guard = [&](auto&& call) {
    try {
      call();
    } catch (const std::exception& ex) {
      failures.push_back(ex.what());
    } catch (...) {
      failures.push_back("other");
    }
  };
  e.RaiseGuarded(guard, 1);
  e.RaiseGuarded(guard, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(failures, (std::vector<std::string>{"std", "other", "std", "other"}));
}

TEST(EventTest, AHandlerMayDestroyTheObjectThatOwnsTheEvent) {
  struct Menu {
    Event<> closed;
  };
  auto menu = std::make_unique<Menu>();
  int after = 0;
  // The event is destroyed while its own Raise is running, so from here on the raise can rely only
  // on what it holds itself.
  Connection first = menu->closed.Subscribe([&] { menu.reset(); });
  Connection second = menu->closed.Subscribe([&] { ++after; });
  menu->closed.Raise();
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(after, 1) << "the raise under way finishes its snapshot";
  EXPECT_FALSE(second.connected());
}

TEST(EventTest, ConnectionOutlivingItsEventIsHarmless) {
  Connection c;
  {
    Event<> e;
    c = e.Subscribe([] {});
  }
  EXPECT_FALSE(c.connected());
  // The event is already gone, so this must do nothing and not reach into it.
  c.Disconnect();
}

}  // namespace
}  // namespace rd

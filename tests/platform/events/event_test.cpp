#include <gtest/gtest.h>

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
  e.Raise(3);
  EXPECT_EQ(calls, 4);
  c.Disconnect();
  c.Disconnect();
  e.Raise(0);
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(e.HasSubscribers());
}

TEST(EventTest, ConnectionOutlivingItsEventIsHarmless) {
  Connection c;
  {
    Event<> e;
    c = e.Subscribe([] {});
  }
  EXPECT_FALSE(c.connected());
  c.Disconnect();
}

}  // namespace
}  // namespace rd

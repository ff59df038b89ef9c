/*
 * Checks that a wait begun during a frame's callbacks resumes on the following frame, not later in
 * the same one. A behaviour starts one coroutine from a chosen callback and records the frame
 * number; the coroutine records the number again when it resumes. The parameterised test crosses
 * both kinds of wait with the three callbacks.
 */
#include "platform/tasks/waits.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/core/world.h"

namespace rd {
namespace {

// Waits parked from inside a frame's callbacks: the continuations phase of that same frame
// runs after OnFrame, yet none of them may resume before the next frame.
enum class Moment { FirstFrame, PhysicsStep, Frame };

struct Parker : Behaviour {
  Moment when = Moment::Frame;
  std::function<Task<void>(Parker&)> wait;
  // Zero means not parked yet, which relies on frame numbers being above zero inside a callback.
  uint64_t parkedIn = 0;
  uint64_t resumedIn = 0;
  Task<void> task;

  void Park(Moment m) {
    // OnFrame recurs, so only the first matching call may park; another would replace the task and
    // move parkedIn.
    if (m != when || parkedIn != 0) return;
    parkedIn = world().clock().frame;
    task = wait(*this);
  }
  void OnFirstFrame() override { Park(Moment::FirstFrame); }
  void OnPhysicsStep() override { Park(Moment::PhysicsStep); }
  void OnFrame() override { Park(Moment::Frame); }
};

Task<void> AwaitNextFrame(Parker& p) {
  co_await NextFrame();
  p.resumedIn = p.world().clock().frame;
}

Task<void> AwaitAlwaysTrue(Parker& p) {
  // The condition holds from the start, so any delay before resuming comes from the wait itself.
  UntilAwaiter always = WaitUntil([] { return true; });
  co_await always;
  p.resumedIn = p.world().clock().frame;
}

struct WaitCase {
  const char* name;
  std::function<Task<void>(Parker&)> wait;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitParkedInAFrame : public ::testing::TestWithParam<std::tuple<WaitCase, Moment>> {};

TEST_P(WaitParkedInAFrame, ResumesOnTheNextFrame) {
  const auto& [wait, moment] = GetParam();
  World world;
  world.clock().physicsStep = 0.01f;  // one physics step in each frame of 0.01 s
  auto* p = world.CreateObject("o")->AddComponent<Parker>();
  p->when = moment;
  p->wait = wait.wait;
  for (int i = 0; i < 4; ++i) world.Step(0.01);
  ASSERT_NE(p->parkedIn, 0u);
  EXPECT_EQ(p->resumedIn, p->parkedIn + 1);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<WaitCase, Moment>>& info) {
  // Indexed by the enum's value, so the order must follow Moment.
  static const char* moments[] = {"InFirstFrame", "InPhysicsStep", "InFrame"};
  return std::string(std::get<0>(info.param).name) + moments[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitParkedInAFrame,
                         ::testing::Combine(::testing::Values(WaitCase{"NextFrame", AwaitNextFrame},
                                                              WaitCase{"WaitUntil", AwaitAlwaysTrue}),
                                            ::testing::Values(Moment::FirstFrame, Moment::PhysicsStep, Moment::Frame)),
                         CaseName);

}  // namespace
}  // namespace rd

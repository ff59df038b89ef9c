/*
 * Checks the names of the analytics events by reading them back from the file they are written to,
 * and checks that a frame-rate component applies its settings when its object enters a world. The
 * event tests call the operations on an initialized component and compare the file's lines in
 * order.
 */
#include "flow/analytics_custom_events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "flow/flow_types.h"
#include "flow/frame_rate_settings.h"
#include "flow/set_target_fps.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "tests/levels/spine_test_support.h"

namespace rd {
namespace {

using testing::ElementsAre;

class AnalyticsCustomEventsTest : public testing::Test {
 protected:
  AnalyticsCustomEventsTest() {
    RegisterFlowTypes(TypeRegistry::Global());
    world.Service<AppPaths>().dataFolder = data.path().string();
    events = world.CreateObject("Analytics")->AddComponent<AnalyticsCustomEvents>();
    events->Initialize();
  }

  // Each line of the file is parsed as a JSON object of its own, so a malformed line throws and
  // fails the test.
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    std::istringstream in(data.Get("analytics.jsonl"));
    for (std::string line; std::getline(in, line);)
      out.push_back(nlohmann::json::parse(line)["event"]);
    return out;
  }

  test::TempFolder data;
  log::LogCapture log;
  World world;
  AnalyticsCustomEvents* events = nullptr;
};

// The first two are easy to mix up: OnPrepare sends "gamestart", while OnGameStart sends "start".
TEST_F(AnalyticsCustomEventsTest, EachOperationSendsItsOwnTemplate) {
  events->OnPrepare(1, 1);
  events->OnGameStart(1, 1);
  events->OnGameFail(7, 2);
  events->OnGameComplete(1, 3);
  EXPECT_THAT(Sent(), ElementsAre("gamestart:lvl_1:stage_1", "start:lvl_1:stage_1",
                                  "fail:lvl_7:stage_2", "complete:lvl_1:stage_3"));
}

TEST_F(AnalyticsCustomEventsTest, AnyThirtyTwoBitLevelAndStageMakeAnAcceptedName) {
  // Five values for level and stage give 25 pairs and 100 events, including negative numbers and
  // both ends of the range.
  const int32_t values[] = {INT32_MIN, -1, 0, 12, INT32_MAX};
  std::vector<std::string> expected;
  for (int32_t lvl : values) {
    for (int32_t stage : values) {
      events->OnPrepare(lvl, stage);
      events->OnGameStart(lvl, stage);
      events->OnGameFail(lvl, stage);
      events->OnGameComplete(lvl, stage);
      // This order must match the four calls above, because the lists are compared position by
      // position.
      for (const char* kind : {"gamestart", "start", "fail", "complete"})
        expected.push_back(std::string(kind) + ":lvl_" + std::to_string(lvl) + ":stage_" +
                           std::to_string(stage));
    }
  }
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(expected.front(), "gamestart:lvl_-2147483648:stage_-2147483648");
}

TEST(SetTargetFPS, SetsTheFrameRateWithVerticalSyncOffWhenCreated) {
  for (int fps : {200, 60}) {
    World world;
    // Built outside the world so that the rate can be changed before AddRoot brings the component
    // to life.
    auto object = std::make_unique<SceneObject>("FPS");
    auto* set = object->AddComponent<SetTargetFPS>();
    // The default equals the first rate tried, so only the round with 60 proves that the field is
    // used.
    EXPECT_EQ(set->_targetFPS, 200);
    set->_targetFPS = fps;
    world.AddRoot(std::move(object));
    EXPECT_EQ(world.Service<FrameRateSettings>().targetFrameRate, fps);
    EXPECT_EQ(world.Service<FrameRateSettings>().vSyncCount, 0);
  }
}

}  // namespace
}  // namespace rd

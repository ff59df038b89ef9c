#include "platform/analytics/analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/analytics/event_name.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace rd {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::MatchesRegex;

TEST(EventName, AcceptsWhatTheServiceAccepts) {
  const char* valid[] = {
      "a",
      "gamestart:lvl_1:stage_1",
      "fail:lvl_-2147483648:stage_-2147483648",
      "a:b:c:d:e",
      "Sp ace-_.()!?09",
      "azAZ09:zebra:Zz",  // the ends of each character range
      "x234567890123456789012345678901234567890123456789012345678901234",  // 64 characters
  };
  for (const char* name : valid) EXPECT_EQ(analytics::EventNameError(name), "") << name;
}

TEST(EventName, RefusesWithTheReason) {
  struct Case {
    std::string name;
    const char* reason;
  };
  const Case cases[] = {
      {"", "empty"},
      {":a", "part 1 is empty"},
      {"a:", "part 2 is empty"},
      {"a::b", "part 2 is empty"},
      {"a:b:c:d:e:f", "more than 5 parts"},
      {"a:" + std::string(65, 'x'), "part 2 has 65 characters"},
      {"lvl/1", "'/' at position 4"},
      {"a\tb", "byte 0x09"},
      {"caf\xc3\xa9", "byte 0xc3"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(analytics::EventNameError(c.name), HasSubstr(c.reason)) << c.name;
  }
}

// A fresh private data folder per test; each "run" of the game is a World of its own.
class AnalyticsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rd-analytics-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<World> Run(const fs::path& data) {
    auto world = std::make_unique<World>();
    world->Service<AppPaths>().dataFolder = data.string();
    return world;
  }

  std::vector<std::string> Lines() const {
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::vector<nlohmann::ordered_json> Records() const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& l : Lines()) out.push_back(nlohmann::ordered_json::parse(l));
    return out;
  }

  fs::path dir;
};

TEST_F(AnalyticsTest, QueuesOneLinePerEventBeforeTheCallReturns) {
  auto world = Run(dir);
  world->Step(2.0 / 10);  // the session starts after some real time has passed
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  EXPECT_THAT(a.sessionId(), MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(a.queuePath(), (dir / "analytics.jsonl").string());

  a.DesignEvent("gamestart:lvl_1:stage_1");
  EXPECT_EQ(Lines().size(), 1u);
  world->Step(0.25);
  world->Step(0.25);
  a.DesignEvent("start:lvl_1:stage_1");

  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Lines()[0], "{\"event\":\"gamestart:lvl_1:stage_1\",\"session\":\"" + a.sessionId() +
                            "\",\"seq\":1,\"time\":0.0}");
  EXPECT_EQ(records[1]["event"], "start:lvl_1:stage_1");
  EXPECT_EQ(records[1]["session"], a.sessionId());
  EXPECT_EQ(records[1]["seq"], 2);
  EXPECT_DOUBLE_EQ(records[1]["time"].get<double>(), 0.5);
}

TEST_F(AnalyticsTest, TheQueueSurvivesRestartsAndEachRunIsANewSession) {
  std::string first_session;
  {
    auto world = Run(dir);
    Analytics& a = world->Service<Analytics>();
    a.Initialize();
    a.Initialize();  // a second call keeps the open session
    first_session = a.sessionId();
    a.DesignEvent("first");
    a.DesignEvent("second");
  }
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  EXPECT_NE(a.sessionId(), first_session);
  a.DesignEvent("third");

  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["session"], first_session);
  EXPECT_EQ(records[1]["seq"], 2);
  EXPECT_EQ(records[2]["event"], "third");
  EXPECT_EQ(records[2]["session"], a.sessionId());
  EXPECT_EQ(records[2]["seq"], 1);
}

TEST_F(AnalyticsTest, ARefusedNameIsNotQueuedAndTakesNoSequenceNumber) {
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  log::LogCapture cap;
  a.DesignEvent("complete:lvl/3");
  a.DesignEvent("complete:lvl_3:stage_4");
  ASSERT_EQ(cap.errors.size(), 1u);
  EXPECT_THAT(cap.errors[0], HasSubstr("complete:lvl/3"));
  EXPECT_THAT(cap.errors[0], HasSubstr("'/'"));
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["seq"], 1);
}

TEST_F(AnalyticsTest, ASecondInitializeKeepsTheSessionAndItsSequence) {
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  const std::string session = a.sessionId();
  a.DesignEvent("first");
  world->Step(0.25);
  world->Step(0.25);
  a.Initialize();
  a.DesignEvent("second");
  EXPECT_EQ(a.sessionId(), session);
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]["session"], session);
  EXPECT_EQ(records[1]["seq"], 2);
  EXPECT_DOUBLE_EQ(records[1]["time"].get<double>(), 0.5) << "the session's start stays";
}

// An event the queue file refused is not queued, so the next one takes its number: the
// uploader reads a gap in seq as a lost line.
TEST_F(AnalyticsTest, AFailedAppendLeavesNoHoleInTheSequence) {
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  a.DesignEvent("first");
  const std::string kept = Lines()[0];
  fs::rename(dir / "analytics.jsonl", dir / "queue.bak");
  fs::create_directory(dir / "analytics.jsonl");  // the append cannot open it
  log::LogCapture cap;
  a.DesignEvent("refused");
  EXPECT_TRUE(cap.ErrorContains("design event dropped"));
  fs::remove(dir / "analytics.jsonl");
  fs::rename(dir / "queue.bak", dir / "analytics.jsonl");
  a.DesignEvent("third");

  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Lines()[0], kept);
  EXPECT_EQ(records[1]["event"], "third");
  EXPECT_EQ(records[1]["seq"], 2);
}

TEST_F(AnalyticsTest, AnEventBeforeInitializeIsDropped) {
  auto world = Run(dir);
  log::LogCapture cap;
  world->Service<Analytics>().DesignEvent("early");
  EXPECT_TRUE(cap.ErrorContains("not initialised"));
  EXPECT_FALSE(fs::exists(dir / "analytics.jsonl"));
}

TEST_F(AnalyticsTest, CreatesAMissingDataFolder) {
  auto world = Run(dir / "nested" / "data");
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  a.DesignEvent("x");
  EXPECT_TRUE(fs::exists(dir / "nested" / "data" / "analytics.jsonl"));
}

TEST_F(AnalyticsTest, WithoutADataFolderEventsAreDroppedAndTheGameGoesOn) {
  struct Case {
    const char* what;
    std::string folder;
  };
  std::ofstream(dir / "a-file") << "not a folder";
  const Case cases[] = {{"none set", ""}, {"not a folder", (dir / "a-file").string()}};
  for (const Case& c : cases) {
    World world;
    world.Service<AppPaths>().dataFolder = c.folder;
    log::LogCapture cap;
    Analytics& a = world.Service<Analytics>();
    a.Initialize();
    EXPECT_TRUE(cap.ErrorContains("no private data folder")) << c.what;
    a.DesignEvent("x");
    EXPECT_EQ(cap.errors.size(), 1u) << c.what;  // said once, at Initialize
    EXPECT_TRUE(a.queuePath().empty()) << c.what;
  }
}

TEST_F(AnalyticsTest, ALineTornByACrashDoesNotSpoilTheNextOne) {
  std::ofstream(dir / "analytics.jsonl", std::ios::binary)
      << "{\"event\":\"a\",\"session\":\"s\",\"seq\":1,\"time\":0.0}\n{\"event\":\"b\",\"ses";
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  a.DesignEvent("after:restart");
  a.DesignEvent("again");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "{\"event\":\"b\",\"ses");
  EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "after:restart");
  EXPECT_EQ(nlohmann::json::parse(lines[3])["event"], "again");
}

}  // namespace
}  // namespace rd

// The bot on the shipped content, with a level whose player is struck down in its second
// sector a given number of times: the bot continues twice at the same sector, then retries.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/bot_hazards.h"
#include "app/launcher.h"
#include "enemies/trap.h"
#include "levels/level_provider.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/dash_player_provider.h"
#include "player/health.h"
#include "player/sling_behaviour.h"
#include "tests/platform/physics/physics_fixture.h"
#include "tests/app/level_one_content.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;

// Kills the player once it stands in the second sector, while kills remain; a reloaded level
// brings a fresh one, the count is shared.
class PlayerStrike : public Behaviour {
 public:
  inline static int strikesLeft = 0;

  template <class F>
  static void Describe(F& /*f*/) {}

  void OnFrame() override {
    if (strikesLeft <= 0) return;
    LevelProvider* levels = world().FindObjectOfType<LevelProvider>();
    DashPlayerProvider* player = world().FindObjectOfType<DashPlayerProvider>();
    if (!levels || !levels->LevelSectorsProvider() || !player || !player->health) return;
    Health& health = *player->health;
    if (levels->Step() != 2 || health.IsImmutable() || health.HP() <= 0) return;
    health.ApplyDamage(1e9f);
    --strikesLeft;
  }
};

class BotTest : public testing::Test {
 protected:
  BotTest() {
    root = fs::temp_directory_path() / ("rd-bot-" + std::to_string(::getpid()));
    // One level: the first of the shipped ones, with the strike added.
    test::WriteLevelOneContent(root, "Strike", "PlayerStrike", 1);
    TypeRegistry::Global().Register<PlayerStrike>("PlayerStrike");
  }
  ~BotTest() override { fs::remove_all(root); }

  // Runs the bot; its result lines.
  std::vector<std::string> RunBot(int& code) {
    Options options;
    options.headless = true;
    options.bot = true;
    options.content = (root / "content").string();
    options.dataDir = (root / "data").string();
    options.seed = 1;
    testing::internal::CaptureStdout();
    code = app::Run(options);
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
      if (line.rfind("[BOT] level", 0) == 0) lines.push_back(std::regex_replace(line, std::regex(" money.*"), ""));
    return lines;
  }

  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    std::istringstream in(test::ReadFile(root / "data/analytics.jsonl"));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["event"]);
    return out;
  }

  fs::path root;
};

TEST_F(BotTest, ContinuesTwiceAtTheSameSectorThenRetries) {
  PlayerStrike::strikesLeft = 3;
  int code = -1;
  const std::vector<std::string> lines = RunBot(code);
  EXPECT_EQ(code, 0);
  EXPECT_THAT(lines, testing::ElementsAre("[BOT] level 1 lost stage 2", "[BOT] level 1 lost stage 2",
                                          "[BOT] level 1 lost stage 2", "[BOT] level 1 won stage 3"));
  EXPECT_THAT(Events(), testing::ElementsAre(
                            "gamestart:lvl_1:stage_1", "start:lvl_1:stage_1", "fail:lvl_1:stage_2",
                            "gamestart:lvl_1:stage_2", "start:lvl_1:stage_2", "fail:lvl_1:stage_2",  // continue
                            "gamestart:lvl_1:stage_2", "start:lvl_1:stage_2", "fail:lvl_1:stage_2",  // continue
                            "gamestart:lvl_1:stage_1", "start:lvl_1:stage_1",                        // retry
                            "complete:lvl_1:stage_3"));
}


// Notes how far from the sling player its aim point lies at each launch.
class LaunchWatch : public Behaviour {
 public:
  inline static std::vector<float> aims;
  inline static float maxDistance = 0;

  template <class F>
  static void Describe(F& /*f*/) {}

  void OnActivate() override {
    launches_ = SlingBehaviour::OnSlingBegin.Subscribe([this] {
      const SlingBehaviour* sling = world().FindObjectOfType<SlingBehaviour>();
      if (!sling) return;
      const Vec3 aim = sling->_endPosition - sling->transform().position();
      aims.push_back(glm::length(Vec3(aim.x, 0, aim.z)));
      maxDistance = sling->MaxDistance();
    });
  }
  void OnDeactivate() override { launches_.Disconnect(); }

 private:
  Connection launches_;
};

// The sling level alone: the bot drags the joystick fully and lets go only once the lagging
// aim point has caught up, so every launch goes the whole way it aimed.
class SlingBotTest : public BotTest {
 protected:
  SlingBotTest() {
    auto level = nlohmann::ordered_json::parse(test::ReadFile(root / "content/scenes/level_9.json"));
    level["objects"].push_back({{"name", "Watch"}, {"components", {{{"type", "LaunchWatch"}}}}});
    std::ofstream(root / "content/scenes/level_9.json") << level.dump();
    std::ofstream(root / "content/build.json") << R"({"scenes": ["scenes/main.json", "scenes/level_9.json"]})";
    TypeRegistry::Global().Register<LaunchWatch>("LaunchWatch");
    LaunchWatch::aims.clear();
  }
};

TEST_F(SlingBotTest, LetsGoOfTheSlingOnlyOnceTheAimHasCaughtUpWithTheDrag) {
  PlayerStrike::strikesLeft = 0;
  int code = -1;
  const std::vector<std::string> lines = RunBot(code);
  EXPECT_EQ(code, 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), testing::HasSubstr(" won "));
  ASSERT_FALSE(LaunchWatch::aims.empty());
  for (float aim : LaunchWatch::aims) EXPECT_GT(aim, 0.95f * LaunchWatch::maxDistance) << "launched before the aim settled";
}

struct DashWayCase {
  const char* name;
  float target;  // metres ahead along +z
  float trap;    // metres ahead along +z of a small trap volume on the way; < 0: none
  bool blocked;
};

// A dash of 5 m along +z, and a trap's trigger ball of 0.1 m on the line: the bot waits only
// for a trap its dash would reach, which ends at the target or 5 m out, whichever is nearer.
class DashWayTest : public testing_physics::PhysicsTest {
 protected:
  // A trap with a trigger ball of 0.1 m, `ahead` metres along +z at body height.
  SceneObject* SmallTrap(float ahead) {
    SceneObject* trap = Object("Trap", {0, 0.7f, ahead});  // at body height, where traps hurt
    auto* t = trap->AddComponent<Trap>();
    t->_enableMoves = false;
    t->_enableRotations = false;
    SceneObject* blade = Object("Blade", {0, 0, 0}, 0, trap);
    t->_objectToModify = &blade->transform();
    AddSphere(blade, 0.1f, true);
    return trap;
  }
};

TEST_F(DashWayTest, TheBotWaitsForATrapOnlyWhereTheDashGoes) {
  const DashWayCase cases[] = {
      {"nothing on the way", 10, -1, false},
      {"a trap half way", 10, 2.5f, true},
      {"a trap past the end of a dash that stops short of its target", 10, 7.5f, false},
      {"a trap just past the end of the dash", 10, 5.8f, true},
      {"a trap past a near target", 3, 4.3f, false},
      {"a trap just past a near target", 3, 3.8f, true},
  };
  constexpr float kReach = 5;
  for (const DashWayCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* trap = c.trap >= 0 ? SmallTrap(c.trap) : nullptr;
    Frames(1);
    EXPECT_EQ(app::DashWayBlocked(world, {0, 0, 0}, {0, 0, c.target}, kReach), c.blocked);
    if (trap) world.Destroy(trap);
    Frames(1);
  }
}

// The bot finds a level's hazards once; a trap switched on later, or gone, counts as it is now.
TEST_F(DashWayTest, HazardsFoundOnceFollowWhatIsActiveNow) {
  constexpr float kReach = 5;
  SceneObject* trap = SmallTrap(2.5f);
  trap->SetActive(false);
  Frames(1);
  app::Hazards hazards;
  hazards.Find(world);
  EXPECT_FALSE(hazards.DashWayBlocked(world, {0, 0, 0}, {0, 0, 10}, kReach)) << "switched off";
  trap->SetActive(true);
  Frames(1);
  EXPECT_TRUE(hazards.DashWayBlocked(world, {0, 0, 0}, {0, 0, 10}, kReach)) << "switched on after the search";
  world.Destroy(trap);
  Frames(1);
  EXPECT_FALSE(hazards.DashWayBlocked(world, {0, 0, 0}, {0, 0, 10}, kReach)) << "destroyed";
}

}  // namespace
}  // namespace rd::app

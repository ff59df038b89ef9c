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
#include "app/launcher.h"
#include "levels/level_provider.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/dash_player_provider.h"
#include "player/health.h"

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

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class BotTest : public testing::Test {
 protected:
  BotTest() {
    root = fs::temp_directory_path() / ("rd-bot-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    const char* shipped = std::getenv("RAGDASH_CONTENT");
    EXPECT_NE(shipped, nullptr) << "RAGDASH_CONTENT names the content folder";
    fs::copy(shipped ? shipped : "content", root / "content", fs::copy_options::recursive);
    // One level: the first of the shipped ones, with the strike added.
    auto level = nlohmann::ordered_json::parse(Read(root / "content/scenes/level_1.json"));
    level["objects"].push_back({{"name", "Strike"}, {"components", {{{"type", "PlayerStrike"}}}}});
    std::ofstream(root / "content/scenes/level_1.json") << level.dump();
    std::ofstream(root / "content/build.json") << R"({"scenes": ["scenes/main.json", "scenes/level_1.json"]})";
    auto save = nlohmann::ordered_json::parse(Read(root / "content/assets/SaveData.json"));
    save["fields"]["saveDataWrapper"]["levelsData"]["LevelInfos"] = {{{"levelSceneIndex", 1}}};
    std::ofstream(root / "content/assets/SaveData.json") << save.dump();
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
    std::istringstream in(Read(root / "data/analytics.jsonl"));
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

}  // namespace
}  // namespace rd::app

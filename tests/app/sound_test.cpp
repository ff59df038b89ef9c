// The game's sounds on the shipped content: every clip it ships is used, and a bot's play of
// the first level, struck once and then killed in its second sector, sounds every moment of
// that road and plays the music of each screen, the music ducked under the jingles.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/launcher.h"
#include "flow/game.h"
#include "flow/game_behaviour.h"
#include "flow/lose.h"
#include "flow/prepare.h"
#include "flow/win.h"
#include "levels/level_provider.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/dash_player_provider.h"
#include "player/health.h"
#include "tests/app/level_one_content.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;

// Every "clip" of a sound component below `node`.
void CollectClips(const nlohmann::json& node, std::set<std::string>& out) {
  if (node.is_array()) {
    for (const auto& item : node) CollectClips(item, out);
    return;
  }
  if (!node.is_object()) return;
  const auto type = node.find("type");
  const auto fields = node.find("fields");
  if (type != node.end() && (*type == "SoundSource" || *type == "MusicTrack") && fields != node.end() &&
      fields->contains("clip"))
    out.insert((*fields)["clip"].get<std::string>());
  for (const auto& [key, value] : node.items()) CollectClips(value, out);
}

TEST(ShippedSoundsTest, EveryShippedClipIsPlayedBySomeComponentOfTheContent) {
  const char* shipped = std::getenv("RAGDASH_CONTENT");
  ASSERT_NE(shipped, nullptr) << "RAGDASH_CONTENT names the content folder";
  const fs::path content(shipped);
  std::set<std::string> used;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& entry : fs::recursive_directory_iterator(content / folder))
      if (entry.path().extension() == ".json") CollectClips(nlohmann::json::parse(test::ReadFile(entry.path())), used);
  std::set<std::string> clips;
  for (const auto& entry : fs::directory_iterator(content / "audio")) clips.insert(entry.path().stem().string());
  ASSERT_GE(clips.size(), 10u);
  std::vector<std::string> unused;
  std::set_difference(clips.begin(), clips.end(), used.begin(), used.end(), std::back_inserter(unused));
  EXPECT_THAT(unused, testing::IsEmpty()) << "shipped clips no component plays";
}

enum class Screen { Other, Prepare, Game, Win, Lose };

Screen ScreenOf(const GameState* state) {
  if (dynamic_cast<const Prepare*>(state)) return Screen::Prepare;
  if (dynamic_cast<const Game*>(state)) return Screen::Game;
  if (dynamic_cast<const Win*>(state)) return Screen::Win;
  if (dynamic_cast<const Lose*>(state)) return Screen::Lose;
  return Screen::Other;
}

// What the game asks of the sound device.
struct RecordingBackend : AudioBackend {
  inline static std::vector<std::string> played;
  void Play(const SoundRequest& r) override { played.push_back(r.clip); }
};

// Put in the level: records the sounds (through the back end it installs) and, each frame, the
// loop and gain of the music on each screen. On the second sector it strikes the player once,
// then kills it; the reloaded level brings a fresh one, the flags are shared.
class SoundWatch : public Behaviour {
 public:
  struct Heard {
    std::set<std::string> loops;  // asked for once the screen stands
    float minGain = 1;
    float maxGain = 0;
  };
  inline static std::map<Screen, Heard> music;
  inline static bool struck = false;
  inline static bool killed = false;
  inline static double struckAt = 0;
  inline static Screen result_ = Screen::Other;
  inline static double result_at_ = -1e9;

  template <class F>
  static void Describe(F& /*f*/) {}

  void OnActivate() override {
    Audio& audio = world().Service<Audio>();
    if (!dynamic_cast<RecordingBackend*>(audio.backend())) audio.SetBackend(std::make_unique<RecordingBackend>());
  }

  void OnLateFrame() override {
    auto* game = world().FindObjectOfType<GameBehaviour>();
    if (!game) return;
    const Audio& audio = world().Service<Audio>();
    const Screen screen = ScreenOf(game->currentState());
    const double now = world().clock().realTime;
    if (screen == Screen::Win || screen == Screen::Lose) {
      result_ = screen;
      result_at_ = now;
    }
    if (!game->switchUnderWay()) music[screen].loops.insert(audio.music());
    // The bot leaves a result screen at once: the second after it counts as that screen's.
    Heard& heard = now - result_at_ < 1 ? music[result_] : music[screen];
    heard.minGain = std::min(heard.minGain, audio.musicGain());
    heard.maxGain = std::max(heard.maxGain, audio.musicGain());
    Strike();
  }

 private:
  void Strike() {
    auto* levels = world().FindObjectOfType<LevelProvider>();
    auto* player = world().FindObjectOfType<DashPlayerProvider>();
    if (!levels || !levels->LevelSectorsProvider() || !player || !player->health) return;
    Health& health = *player->health;
    if (levels->Step() != 2 || health.IsImmutable() || health.HP() <= 0) return;
    const double now = world().clock().realTime;
    if (!struck) {
      struck = true;
      struckAt = now;
      health.ApplyDamage(30);
    } else if (!killed && now - struckAt > 0.5) {
      killed = true;
      health.ApplyDamage(1e9f);
    }
  }
};

class GameSoundsRoadTest : public testing::Test {
 protected:
  GameSoundsRoadTest() {
    root = fs::temp_directory_path() / ("rd-sound-" + std::to_string(::getpid()));
    // The level twice, in order: the run goes on past the first win panel.
    test::WriteLevelOneContent(root, "SoundWatch", "SoundWatch", 2);
    auto save = nlohmann::ordered_json::parse(test::ReadFile(root / "content/assets/SaveData.json"));
    save["fields"]["saveDataWrapper"]["levelsData"]["needShuffle"] = false;
    std::ofstream(root / "content/assets/SaveData.json") << save.dump();
    TypeRegistry::Global().Register<SoundWatch>("SoundWatch");
    RecordingBackend::played.clear();
    SoundWatch::music.clear();
    SoundWatch::struck = SoundWatch::killed = false;
    SoundWatch::result_at_ = -1e9;
  }
  ~GameSoundsRoadTest() override { fs::remove_all(root); }

  // Runs the game with `lines` as its input script; the exit code.
  int RunScript(const std::string& lines) {
    std::ofstream(root / "script.txt") << lines;
    Options options;
    options.headless = true;
    options.script = (root / "script.txt").string();
    options.content = (root / "content").string();
    options.dataDir = (root / "data").string();
    options.seed = 1;
    return app::Run(options);
  }
  nlohmann::json Saved() const { return nlohmann::json::parse(test::ReadFile(root / "data/save_data.json")); }

  int RunBot() {
    Options options;
    options.headless = true;
    options.bot = true;
    options.content = (root / "content").string();
    options.dataDir = (root / "data").string();
    options.seed = 1;
    testing::internal::CaptureStdout();
    const int code = app::Run(options);
    testing::internal::GetCapturedStdout();
    return code;
  }

  fs::path root;
};

TEST_F(GameSoundsRoadTest, EveryMomentOfALostAndAWonAttemptSoundsAndEachScreenHasItsMusic) {
  ASSERT_EQ(RunBot(), 0);
  ASSERT_TRUE(SoundWatch::killed) << "the player was never struck down";
  const auto& played = RecordingBackend::played;
  for (const char* clip : {"pop", "click", "dash", "hit", "kill", "money", "whoosh", "hurt", "death", "lose", "win"})
    EXPECT_THAT(played, testing::Contains(std::string(clip))) << "never heard: " << clip;
  EXPECT_EQ(std::count(played.begin(), played.end(), "hurt"), 1) << "one strike that left the player alive";
  EXPECT_EQ(std::count(played.begin(), played.end(), "death"), 1);

  auto& music = SoundWatch::music;
  EXPECT_THAT(music[Screen::Prepare].loops, testing::ElementsAre("music_menu"));
  EXPECT_THAT(music[Screen::Game].loops, testing::ElementsAre("music_play"));
  // Under the jingles the music steps back, and it never stops on the screens it plays on.
  for (Screen s : {Screen::Win, Screen::Lose}) {
    SCOPED_TRACE(static_cast<int>(s));
    EXPECT_LE(music[s].minGain, Audio::kDuckGain * music[Screen::Game].maxGain + 1e-3f);
    EXPECT_LT(music[s].minGain, 0.5f * music[Screen::Game].maxGain);
  }
  EXPECT_GT(music[Screen::Game].maxGain, 0.3f);
}

// The settings panel of the shipped main scene: each switch's button saves it and gives way to
// the other one, and the next run opens the panel on the buttons that fit the saved switches
// (a press of a hidden button fails the script).
TEST_F(GameSoundsRoadTest, TheSettingsPanelSwitchesSoundAndMusicAndTheNextRunShowsThemOff) {
  ASSERT_EQ(RunScript("wait 0.5\npress SettingsButton\nwait 1\npress DisableSound\nwait 0.2\npress DisableMusic\n"
                      "wait 0.2\n"),
            0);
  EXPECT_EQ(Saved()["SoundEnabled"], false);
  EXPECT_EQ(Saved()["MusicEnabled"], false);
  EXPECT_EQ(RunScript("wait 0.5\npress SettingsButton\nwait 1\npress DisableSound\n"), kScript)
      << "the switch-off button shows while sound is off";
  ASSERT_EQ(RunScript("wait 0.5\npress SettingsButton\nwait 1\npress EnableSound\nwait 0.2\npress DisableSound\n"
                      "wait 0.2\npress EnableSound\nwait 0.2\npress EnableMusic\nwait 0.2\n"),
            0);
  EXPECT_EQ(Saved()["SoundEnabled"], true);
  EXPECT_EQ(Saved()["MusicEnabled"], true);
}

}  // namespace
}  // namespace rd::app

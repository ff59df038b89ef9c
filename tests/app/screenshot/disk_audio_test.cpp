// What a player hears of the first level, and the mixer under it.
//
// The first level: the window front end offscreen with SDL's disk audio
// driver, the game stepped on the wall clock as the front end's own loop does, from the start
// panel (a moment on it, then start) through play to the win panel. The recording is cut in
// half-second windows: nearly all of them carry sound (the music included) and none reaches
// full scale.

#include <SDL_mixer.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/script_target.h"
#include "flow/game_behaviour.h"
#include "flow/prepare.h"
#include "flow/win.h"
#include "platform/audio/audio.h"
#include "platform/audio/mixer/mixer_backend.h"
#include "platform/log/log.h"
#include "player/dash_behaviour.h"
#include "player/dash_player_provider.h"
#include "player/dash_target.h"
#include "player/player_provider.h"
#include "tests/app/screenshot/shipped_game.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the fixture's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class DiskAudioTest : public test::ShippedGameShot {
 public:
  void SetUp() override {
    raw_ = fs::temp_directory_path() / ("rd_disk_audio_" + std::to_string(::getpid()) + ".raw");
    driver_.emplace("SDL_AUDIODRIVER", "disk");
    file_.emplace("SDL_DISKAUDIOFILE", raw_.string());
    ShippedGameShot::SetUp();
    if (IsSkipped()) return;
    if (!world.Service<Audio>().backend()) GTEST_SKIP() << "SDL's disk audio driver does not open here";
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate_, &format, &channels);
    channels_ = channels;
    if (format != AUDIO_S16SYS) GTEST_SKIP() << "the mixer did not get 16-bit samples";
  }
  void TearDown() override {
    ShippedGameShot::TearDown();
    file_.reset();
    driver_.reset();
    fs::remove(raw_);
  }

  // Bytes the driver has written so far: it writes as the wall clock goes.
  size_t Written() const {
    struct stat st {};
    return ::stat(raw_.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
  }

  // One frame on the wall clock, as the front end's loop steps it.
  void RealFrame() {
    front->PollEvents();
    const double step = front->NextStep(60, 0);
    front->SyncScreen();
    world.Step(step);
    front->DrawAndPresent();
  }
  // Frames for `seconds` of wall time.
  void RealFrames(double seconds) {
    const double until = world.clock().realTime + seconds;
    while (world.clock().realTime < until) RealFrame();
  }

  template <class T>
  static bool Is(const GameBehaviour* game) {
    return game && !game->switchUnderWay() && dynamic_cast<const T*>(game->currentState());
  }

  // Taps at the nearest live target whenever the dash is ready, until the win panel stands.
  bool PlayUntilWon(double limitSeconds) {
    WorldScriptTarget input(world);
    double tapped = -1;
    const double until = world.clock().realTime + limitSeconds;
    while (world.clock().realTime < until) {
      RealFrame();
      auto* game = world.FindObjectOfType<GameBehaviour>();
      if (Is<Win>(game)) return true;
      PlayerProvider* provider = game ? game->_playerProvider.get() : nullptr;
      DashPlayerProvider* player = provider ? provider->Player() : nullptr;
      DashBehaviour* dash = player ? player->dashBehaviour() : nullptr;
      DashTarget* target = nullptr;
      if (!dash || !dash->dashIsActive() || dash->onDash() || !dash->TryGetNearestTarget(target)) continue;
      if (world.clock().realTime - tapped < 0.1) continue;
      tapped = world.clock().realTime;
      input.Tap(0.5f, 0.5f);
    }
    return false;
  }

  std::vector<int16_t> Recording(size_t from, size_t to) const {
    std::ifstream in(raw_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    to = std::min(to, bytes.size());
    from = std::min(from, to) & ~size_t{3};
    std::vector<int16_t> samples((to - from) / 2);
    std::memcpy(samples.data(), bytes.data() + from, samples.size() * 2);
    return samples;
  }

  fs::path raw_;
  std::optional<ScopedEnv> driver_, file_;
  int rate_ = 44100;
  int channels_ = 2;
};

TEST_F(DiskAudioTest, TheFirstLevelFromTheStartPanelToTheWinPanelAlwaysSoundsAndNeverClips) {
  auto* game = world.FindObjectOfType<GameBehaviour>();
  ASSERT_TRUE(Is<Prepare>(game)) << "the start panel is not up";
  const size_t start = Written();
  RealFrames(1.5);  // a moment on the start panel: the menu music
  WorldScriptTarget input(world);
  ASSERT_TRUE(input.Press("StartGame"));
  ASSERT_TRUE(PlayUntilWon(90)) << "level 1 was not won";
  RealFrames(1.5);  // the win panel and its jingle
  const size_t end = Written();
  front.reset();  // closes the device: the file is complete
  const std::vector<int16_t> samples = Recording(start, end);

  const size_t window = static_cast<size_t>(rate_ / 2) * static_cast<size_t>(channels_);
  ASSERT_GE(samples.size(), 10 * window) << "a recording of " << samples.size() << " samples";
  constexpr double kAudibleRms = 0.005 * 32768;  // -46 dB
  size_t windows = 0, sounding = 0;
  std::string quiet;
  for (size_t at = 0; at + window <= samples.size(); at += window, ++windows) {
    double sum = 0;
    int peak = 0;
    for (size_t i = at; i < at + window; ++i) {
      sum += static_cast<double>(samples[i]) * samples[i];
      peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    const double rms = std::sqrt(sum / static_cast<double>(window));
    if (rms >= kAudibleRms)
      ++sounding;
    else
      quiet += fmt::format(" {:.1f} s", static_cast<double>(windows) * 0.5);
    EXPECT_LT(peak, 32767) << "the window at " << static_cast<double>(windows) * 0.5 << " s reaches full scale";
  }
  EXPECT_GE(static_cast<double>(sounding), 0.9 * static_cast<double>(windows))
      << sounding << " of " << windows << " half seconds sound; quiet at" << quiet;
}

}  // namespace
}  // namespace rd::app

namespace rd::app {
namespace {

// The mixer on whatever device the environment gives (the tests' dummy driver): every shipped
// clip loads, and the music loops on a channel of its own: it never cuts a one-shot, and a burst
// of one-shots never takes it.
TEST(MixerMusicTest, EveryShippedClipLoadsAndTheMusicKeepsItsChannelThroughABurst) {
  World world;
  std::string why;
  const char* content = std::getenv("RAGDASH_CONTENT");
  const fs::path folder = fs::path(content ? content : "content") / "audio";
  auto mixer = MixerBackend::Open(world, folder.string(), &why);
  if (!mixer) GTEST_SKIP() << "no audio device: " << why;
  log::LogCapture capture;
  for (const auto& entry : fs::directory_iterator(folder)) mixer->Play({entry.path().stem().string(), 0.1f, 1});
  EXPECT_TRUE(capture.errors.empty()) << capture.errors.front();

  Mix_HaltChannel(-1);
  for (int i = 0; i < 5; ++i) mixer->Play({"lose", 1, 1});  // long enough to outlast the test
  mixer->SetMusicVolume(0.5f);
  mixer->PlayMusic("music_play");
  EXPECT_EQ(Mix_Playing(0), 1);
  EXPECT_EQ(Mix_Playing(-1), 6) << "the music cut a one-shot that had taken its channel";
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
  for (int i = 0; i < 40; ++i) mixer->Play({"hit", 1, 1});
  EXPECT_EQ(Mix_Playing(0), 1) << "a one-shot took the music's channel";
  mixer->PlayMusic("music_menu");
  EXPECT_EQ(Mix_Playing(0), 1);
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2) << "the volume holds across loops";
  mixer->StopMusic();
  EXPECT_EQ(Mix_Playing(0), 0);
  mixer->PlayMusic("missing");
  EXPECT_EQ(Mix_Playing(0), 0);
  EXPECT_TRUE(capture.ErrorContains("missing"));
}

}  // namespace
}  // namespace rd::app

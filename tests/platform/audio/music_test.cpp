// The music of the Audio service: one loop at a time, faded over on a change, ducked under a
// jingle, stopped and resumed by the music switch, handed to a back end plugged in later.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/music_track.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "tests/platform/render/scene_file_fixture.h"

namespace rd {
namespace {

// Turns each call into something the test can check after ownership has passed to the service. The
// log and the float belong to the caller and are reached by raw pointer, because the unique_ptr is
// gone once SetBackend has taken it.
struct MusicBackend : AudioBackend {
  std::vector<std::string>* log;  // "play X", "stop"
  float* volume;
  MusicBackend(std::vector<std::string>* l, float* v) : log(l), volume(v) {}
  void Play(const SoundRequest&) override {}
  void PlayMusic(std::string_view clip) override { log->push_back("play " + std::string(clip)); }
  void StopMusic() override { log->push_back("stop"); }
  // Overwrites instead of logging, so the log shows nothing but starts and stops, however many
  // volume steps a fade takes.
  void SetMusicVolume(float v) override { *volume = v; }
};

class MusicTest : public test::SceneFileFixture {
 public:
  MusicTest() {
    RegisterAudioTypes(TypeRegistry::Global());
    audio().SetBackend(std::make_unique<MusicBackend>(&log, &volume));
  }
  Audio& audio() { return world.Service<Audio>(); }
  // The 1e-9 slack keeps rounding in the summed 0.01 steps from adding an extra step. Other
  // lengths round up: 0.025 seconds takes three steps.
  void Wait(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.01) world.Step(0.01);
  }

  std::vector<std::string> log;
  // Starts at a value that cannot pass an equality check against 0 or 1 before the back end has
  // been given a volume.
  float volume = -1;
};

TEST_F(MusicTest, ALoopFadesInAndAChangeFadesTheOldOneOutBeforeTheNewOneStarts) {
  audio().PlayMusic("menu", 0.5f);
  world.Step(0.01);
  EXPECT_THAT(log, testing::ElementsAre("play menu"));
  EXPECT_LT(volume, 0.05f) << "it starts silent";
  Wait(Audio::kMusicFadeIn);
  EXPECT_FLOAT_EQ(volume, 0.5f);
  EXPECT_FLOAT_EQ(audio().musicGain(), 0.5f);

  audio().PlayMusic("menu", 0.5f);  // asked again: nothing restarts
  audio().PlayMusic("play", 0.8f);
  // Half way down, the new volume 0.8 gives 0.4. Fading from the old 0.5 would give 0.25, well
  // outside the tolerance.
  Wait(Audio::kMusicFadeOut / 2);
  EXPECT_THAT(log, testing::ElementsAre("play menu"));
  EXPECT_NEAR(volume, 0.4f, 0.05f) << "the old loop half faded, at the new volume";
  Wait(Audio::kMusicFadeOut / 2 + 0.02);
  EXPECT_THAT(log, testing::ElementsAre("play menu", "stop", "play play"));
  EXPECT_EQ(audio().musicPlaying(), "play");
  Wait(Audio::kMusicFadeIn);
  EXPECT_FLOAT_EQ(volume, 0.8f);

  // An empty clip asks for silence: the loop fades out and stops, and no play follows.
  audio().PlayMusic("");
  Wait(Audio::kMusicFadeOut + 0.02);
  EXPECT_THAT(log, testing::ElementsAre("play menu", "stop", "play play", "stop"));
  EXPECT_EQ(volume, 0);
}

TEST_F(MusicTest, AJingleDucksTheMusicForItsSecondsThenItComesBack) {
  Scene& s = Load(R"([
    {"name": "Menu", "components": [{"type": "MusicTrack", "fields": {"clip": "menu", "volume": 1}}]},
    {"name": "Win", "active": false, "components": [
      {"type": "SoundSource", "fields": {"clip": "win", "playOnAwake": true, "duckMusic": 2}}]}
  ])");
  Wait(1);
  ASSERT_FLOAT_EQ(volume, 1);
  // The object is loaded inactive, so its playOnAwake jingle sounds only now, when the loop is
  // already at full volume.
  s.roots()[1]->SetActive(true);
  EXPECT_EQ(audio().CountOf("win"), 1u);
  Wait(Audio::kDuckDown + 0.02);
  EXPECT_FLOAT_EQ(volume, Audio::kDuckGain);
  Wait(1.5);
  EXPECT_FLOAT_EQ(volume, Audio::kDuckGain) << "still under the jingle";
  // The waits now add up to 2 + kDuckDown + kDuckUp + 0.04 seconds, enough for the 2 second duck
  // and the ramp back.
  Wait(0.5 + Audio::kDuckUp + 0.02);
  EXPECT_FLOAT_EQ(volume, 1);
  EXPECT_THAT(log, testing::ElementsAre("play menu")) << "a duck never restarts the loop";
}

TEST_F(MusicTest, TheMusicSwitchStopsTheLoopAndResumesTheOneAskedForMeanwhile) {
  audio().PlayMusic("menu");
  Wait(1);
  audio().SetMusicEnabled(false);
  // Asked for while the switch is off, so it is remembered but must not reach the back end until
  // the switch is on again.
  audio().PlayMusic("play");
  Wait(1);
  EXPECT_THAT(log, testing::ElementsAre("play menu", "stop"));
  EXPECT_EQ(volume, 0);
  audio().SetMusicEnabled(true);
  Wait(1);
  EXPECT_THAT(log, testing::ElementsAre("play menu", "stop", "play play"));
  EXPECT_FLOAT_EQ(volume, 1);

  // A back end plugged in later takes over the loop at its gain.
  std::vector<std::string> later;
  float laterVolume = -1;
  // No step runs after this, so the new back end must get both the clip and the gain within
  // SetBackend itself.
  audio().SetBackend(std::make_unique<MusicBackend>(&later, &laterVolume));
  EXPECT_THAT(later, testing::ElementsAre("play play"));
  EXPECT_FLOAT_EQ(laterVolume, 1);
}

}  // namespace
}  // namespace rd

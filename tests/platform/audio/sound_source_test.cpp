/*
 * Follows sounds from scene components and direct requests through the Audio service to what is
 * finally played. The first test plugs in a back end that keeps a copy of each request, loads a
 * scene and compares the requests with the fields given there. The second sets no back end and
 * reads the service's own history, to see how odd values are corrected before they are stored.
 */
#include "platform/audio/sound_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_types.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "tests/platform/render/scene_file_fixture.h"

namespace rd {
namespace {

// Appends to a vector owned by the test, which stays readable after the service has taken the back
// end.
struct RecordingBackend : AudioBackend {
  std::vector<SoundRequest>* played;
  explicit RecordingBackend(std::vector<SoundRequest>* p) : played(p) {}
  void Play(const SoundRequest& r) override { played->push_back(r); }
};

class SoundSourceTest : public test::SceneFileFixture {
 public:
  SoundSourceTest() { RegisterAudioTypes(TypeRegistry::Global()); }
};

TEST_F(SoundSourceTest, SceneSourcesPlayTheirClipThroughTheBackendWithinTheirPitchRange) {
  std::vector<SoundRequest> played;
  // Must come before Load, since the source with playOnAwake plays during loading and would
  // otherwise be missed.
  world.Service<Audio>().SetBackend(std::make_unique<RecordingBackend>(&played));
  Scene& s = Load(R"([
    {"name": "Hit", "position": [1, 2, 3], "components": [
      {"type": "SoundSource", "fields": {"clip": "hit", "volume": 0.5, "pitchMin": 0.9, "pitchMax": 1.1}}]},
    {"name": "Music", "components": [{"type": "SoundSource", "fields": {"clip": "win", "playOnAwake": true}}]}
  ])");
  ASSERT_EQ(played.size(), 1u);  // the one that plays on awake
  EXPECT_EQ(played[0].clip, "win");
  EXPECT_FLOAT_EQ(played[0].pitch, 1);
  auto* hit = s.roots()[0]->GetComponent<SoundSource>();
  for (int i = 0; i < 50; ++i) hit->Play();
  ASSERT_EQ(played.size(), 51u);
  bool varied = false;
  // Starts at 1 because entry 0 is the "win" sound. The first hit then serves as the reference for
  // whether the pitch varies at all.
  for (size_t i = 1; i < played.size(); ++i) {
    EXPECT_EQ(played[i].clip, "hit");
    EXPECT_FLOAT_EQ(played[i].volume, 0.5f);
    EXPECT_GE(played[i].pitch, 0.9f);
    EXPECT_LE(played[i].pitch, 1.1f);
    EXPECT_EQ(played[i].position, Vec3(1, 2, 3));
    varied |= played[i].pitch != played[1].pitch;
  }
  EXPECT_TRUE(varied);
  EXPECT_EQ(world.Service<Audio>().CountOf("hit"), 50u);
  EXPECT_EQ(world.Service<Audio>().requestCount(), 51u);
}

TEST_F(SoundSourceTest, OutOfRangeRequestsAreClampedAndEmptyClipsPlayNothing) {
  Audio& audio = world.Service<Audio>();
  const float inf = std::numeric_limits<float>::infinity();
  // Volume is held to 0..1 and pitch to 0.1..4, so a pitch of 100 becomes 4. Values that are not
  // finite are not clamped but replaced: NaN volume and infinite pitch both become 1.
  struct Case {
    float volume, pitch, wantVolume, wantPitch;
  } cases[] = {
      {2, 1, 1, 1}, {-1, 1, 0, 1}, {1, 0, 1, 0.1f}, {1, 100, 1, 4}, {std::nanf(""), inf, 1, 1},
  };
  for (const Case& c : cases) {
    audio.Play({"hit", c.volume, c.pitch});
    EXPECT_FLOAT_EQ(audio.history().back().volume, c.wantVolume);
    EXPECT_FLOAT_EQ(audio.history().back().pitch, c.wantPitch);
  }
  audio.Play({"", 1, 1});
  // The five cases are counted, the empty clip is not.
  EXPECT_EQ(audio.requestCount(), std::size(cases));
  // Swapped pitch bounds are the same range.
  for (int i = 0; i < 20; ++i) {
    float p = audio.PickPitch(1.2f, 0.8f);
    EXPECT_GE(p, 0.8f);
    EXPECT_LE(p, 1.2f);
  }
}

}  // namespace
}  // namespace rd

#pragma once
// Sound effects of the running game. A World service: world.Service<Audio>().
//
// Every request is recorded, whether a back end plays it or not, so tests and the headless
// bot can see (and count) the sounds the game made: the latest kHistoryCapacity requests
// are kept, requestCount() counts them all. The listener is the main camera: requests carry
// the source's position and the back end pans them by where the camera looks.
//
// Music is one loop at a time, asked for by name: a change fades the old loop out and the new
// one in (real time, so slow motion does not drag it), and a duck lowers it for a while under
// a jingle. The sound and music switches of the player's settings live here too: with sound
// off the one-shots are still recorded but not played; with music off the loop stops and
// resumes when switched back on.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/core/look_random.h"
#include "platform/core/math.h"

namespace rd {

class World;

struct SoundRequest {
  std::string clip;  // a clip name: content/audio/<clip>.wav
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate, 1 = as recorded
  Vec3 position{0};  // world position of the source
  uint64_t frame = 0;
};

class Audio {
 public:
  static constexpr size_t kHistoryCapacity = 256;

  explicit Audio(World& world);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Volume is clamped to 0..1 and pitch to 0.1..4 (non-finite values read as 1); an empty
  // clip name plays nothing and is not recorded.
  void Play(SoundRequest request);

  // A pitch in [min, max] from the service's own stream (never the game's shared one, so
  // sounds do not shift a replay's draws). Swapped bounds are the same range.
  float PickPitch(float min, float max);

  // Music fades and ducks: seconds of real time.
  static constexpr float kMusicFadeOut = 0.35f;
  static constexpr float kMusicFadeIn = 0.6f;
  static constexpr float kDuckDown = 0.08f;
  static constexpr float kDuckUp = 0.7f;
  static constexpr float kDuckGain = 0.2f;

  // The loop to play from now on, at `volume` (0..1). The same loop again only sets the volume;
  // an empty name fades the music out.
  void PlayMusic(std::string_view clip, float volume = 1);
  // Lowers the music to kDuckGain for `seconds` of real time from now (a longer duck already
  // under way is kept).
  void DuckMusic(float seconds);
  // The loop asked for (empty: none), the loop the back end plays now, and the gain it plays at
  // (volume × fade × duck; 0 while music is off).
  const std::string& music() const { return music_wanted_; }
  const std::string& musicPlaying() const { return music_playing_; }
  float musicGain() const { return music_gain_; }

  void SetSoundEnabled(bool on) { sound_enabled_ = on; }
  bool soundEnabled() const { return sound_enabled_; }
  void SetMusicEnabled(bool on) { music_enabled_ = on; }
  bool musicEnabled() const { return music_enabled_; }

  const std::vector<SoundRequest>& history() const { return history_; }
  uint64_t requestCount() const { return request_count_; }
  size_t CountOf(std::string_view clip) const;

  // Replaces the back end (null: record only). Owned by the service from then on. A new back
  // end takes over the loop that plays.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }

 private:
  // Once a frame after all updates: fades, ducks and loop changes.
  void UpdateMusic();

  World& world_;
  uint64_t hook_ = 0;
  std::unique_ptr<AudioBackend> backend_;
  std::string music_wanted_;
  std::string music_playing_;
  float music_volume_ = 1;
  float music_fade_ = 0;  // 0..1: the loop's fade in or out
  float music_duck_ = 1;  // kDuckGain..1
  float music_gain_ = 0;  // last gain handed to the back end
  double duck_until_ = -1;  // real time
  bool sound_enabled_ = true;
  bool music_enabled_ = true;
  std::vector<SoundRequest> history_;  // oldest first; room for all made up front, so a sound never allocates
  uint64_t request_count_ = 0;
  LookRandom rng_{0x2545F491u};
};

}  // namespace rd

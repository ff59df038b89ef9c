#pragma once
// Sound effects of the running game. A World service: world.Service<Audio>().
//
// Every request is recorded, whether a back end plays it or not, so tests and the headless
// bot can see (and count) the sounds the game made: the latest kHistoryCapacity requests
// are kept, requestCount() counts them all. The listener is the main camera: requests carry
// the source's position and the back end pans them by where the camera looks.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"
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

  const std::deque<SoundRequest>& history() const { return history_; }
  uint64_t requestCount() const { return request_count_; }
  size_t CountOf(std::string_view clip) const;

  // Replaces the back end (null: record only). Owned by the service from then on.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }

 private:
  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  std::deque<SoundRequest> history_;
  uint64_t request_count_ = 0;
  uint32_t rng_ = 0x2545F491u;
};

}  // namespace rd

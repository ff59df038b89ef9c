#pragma once
// What plays sounds on a device. The front end plugs one in (the desktop build: SDL2_mixer);
// without one, the Audio service only records what was asked for.

#include <string_view>

#include "platform/core/math.h"

namespace rd {

struct SoundRequest;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts the clip once, mixed with whatever else plays. Must not block or throw; a clip
  // the back end cannot find or load plays nothing (logged once per clip).
  virtual void Play(const SoundRequest& request) = 0;
  // The music: one clip looped without a gap until stopped or replaced, on a voice of its
  // own that the one-shots never take. Same rules as Play for clips that cannot load.
  virtual void PlayMusic(std::string_view /*clip*/) {}
  virtual void StopMusic() {}
  // 0..1; kept across PlayMusic calls.
  virtual void SetMusicVolume(float /*volume*/) {}
};

}  // namespace rd

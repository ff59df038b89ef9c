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
};

}  // namespace rd

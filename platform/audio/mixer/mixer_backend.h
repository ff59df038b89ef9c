#pragma once
// Sound through SDL2_mixer: clips are content/audio/<clip>.wav, loaded on first use and
// kept; each request plays on a free channel (several at once), at its volume, panned by
// where the source sits left or right of the main camera. Pitch is played by resampling a
// copy of the clip per distinct pitch step (1/20), cached like the clips. The music loops on
// a reserved channel of its own, so a burst of one-shots never takes it.

#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/audio_backend.h"

struct Mix_Chunk;

namespace rd {

class MixerBackend final : public AudioBackend {
 public:
  // Opens the audio device; null with the reason when there is none.
  static std::unique_ptr<MixerBackend> Open(World& world, std::string clipFolder, std::string* error);
  ~MixerBackend() override;

  void Play(const SoundRequest& request) override;
  void PlayMusic(std::string_view clip) override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override;

 private:
  MixerBackend(World& world, std::string folder) : world_(world), folder_(std::move(folder)) {}
  Mix_Chunk* Clip(const std::string& name, int pitchStep);

  World& world_;
  std::string folder_;
  std::map<std::pair<std::string, int>, Mix_Chunk*> chunks_;  // null: could not load
  int frequency_ = 44100;
  int channels_ = 2;
  int music_volume_ = 0;  // 0..MIX_MAX_VOLUME
};

}  // namespace rd

/*
 * Plays the Audio service's requests through SDL_mixer. Open starts the audio subsystem and the
 * mixer, and the destructor shuts them down in reverse. Clip loads WAV files and makes pitched
 * copies, caching both for the back end's lifetime; Play and PlayMusic take their chunks from it.
 * Channel 0 belongs to the music and one-shots share the rest.
 */
#include "platform/audio/mixer/mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/camera/camera.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"

namespace rd {
namespace {
constexpr int kMusicChannel = 0;
// The mixer adds voices in 16 bits and clips the sum: one-shots play below their asked volume
// so a kill (hit, kill, dash, money stacks) over the music stays below full scale.
constexpr float kEffectsHeadroom = 0.5f;
}  // namespace

std::unique_ptr<MixerBackend> MixerBackend::Open(World& world, std::string folder, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
    if (error) *error = Mix_GetError();
    // Undoes the SDL_InitSubSystem above, since no object exists yet whose destructor would.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(24);
  // Reserved channels are skipped when Mix_PlayChannel picks a free one itself, which leaves 23
  // for one-shots.
  Mix_ReserveChannels(1);  // channel kMusicChannel: the music
  std::unique_ptr<MixerBackend> b(new MixerBackend(world, std::move(folder)));
  Uint16 format = 0;
  // Clip needs the channel count the mixer really runs with to step through interleaved samples.
  Mix_QuerySpec(&b->frequency_, &format, &b->channels_);
  return b;
}

MixerBackend::~MixerBackend() {
  // Playback stops before the chunks are freed, and they are freed before the mixer closes.
  Mix_HaltChannel(-1);
  for (auto& [key, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// `step` is the pitch in twentieths: 20 is the clip as loaded, 40 twice as fast. Other steps are
// derived from the step 20 chunk, which the recursive call loads and caches if needed.
Mix_Chunk* MixerBackend::Clip(const std::string& name, int step) {
  auto key = std::make_pair(name, step);
  // Failed loads are cached as null too, so a missing clip is tried and logged once.
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  if (step == 20) {
    // Clip names come from content; keep them to plain file names inside the folder.
    bool plain = name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "..";
    std::string path = folder_ + "/" + name + ".wav";
    chunk = plain ? Mix_LoadWAV(path.c_str()) : nullptr;
    if (!chunk) log::Errorf("[Audio] cannot play \"{}\": {}", name, plain ? Mix_GetError() : "not a plain clip name");
  } else if (Mix_Chunk* base = Clip(name, 20)) {
    // Linear resampling of interleaved 16-bit frames: a higher pitch is a shorter copy.
    const double rate = step / 20.0;
    const auto* src = reinterpret_cast<const int16_t*>(base->abuf);
    const size_t frames = base->alen / (2 * static_cast<size_t>(channels_));
    // At step 40 the rate is 2 and 1000 frames become 500; at step 10 they become 2000.
    const size_t out = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(frames) / rate));
    auto* buf = static_cast<int16_t*>(SDL_malloc(out * static_cast<size_t>(channels_) * 2));
    for (size_t i = 0; i < out; ++i) {
      double pos = static_cast<double>(i) * rate;
      // Both neighbours are held at the last frame, so interpolation does not read past the end of
      // the source.
      size_t i0 = std::min(frames - 1, static_cast<size_t>(pos));
      size_t i1 = std::min(frames - 1, i0 + 1);
      double f = pos - static_cast<double>(i0);
      for (int ch = 0; ch < channels_; ++ch) {
        double v = src[i0 * channels_ + ch] * (1 - f) + src[i1 * channels_ + ch] * f;
        buf[i * channels_ + ch] = static_cast<int16_t>(v);
      }
    }
    chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf), static_cast<Uint32>(out * channels_ * 2));
    if (chunk) chunk->allocated = 1;  // Mix_FreeChunk frees the buffer
  }
  chunks_[key] = chunk;
  return chunk;
}

void MixerBackend::Play(const SoundRequest& r) {
  // Rounding the pitch limits how many copies a clip can have: 1.03 becomes step 21, played as
  // 1.05. Steps 2 to 80 cover pitches 0.1 to 4.
  int step = std::clamp(static_cast<int>(std::lround(r.pitch * 20)), 2, 80);
  Mix_Chunk* chunk = Clip(r.clip, step);
  if (!chunk) return;
  int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0) return;  // every channel busy: drop it rather than cut another
  // Set after starting because the mixer has just chosen the channel. Full volume gives 64 of 128.
  Mix_Volume(channel, static_cast<int>(std::lround(r.volume * kEffectsHeadroom * MIX_MAX_VOLUME)));
  float pan = 0;
  if (Camera* cam = Camera::Main(world_)) {
    Vec3 local = cam->transform().InverseTransformPoint(r.position);
    float d = glm::length(local);
    // A source at the camera has no direction and stays centred. The 0.6 keeps some sound on the
    // far side: fully to the right, left is 102 and right 255.
    if (d > 1e-3f) pan = std::clamp(local.x / d, -1.0f, 1.0f) * 0.6f;
  }
  auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - pan)));
  auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + pan)));
  Mix_SetPanning(channel, left, right);
}

void MixerBackend::PlayMusic(std::string_view clip) {
  Mix_Chunk* chunk = Clip(std::string(clip), 20);
  // Halts even when the new clip failed to load, so the old loop does not play on in its place.
  Mix_HaltChannel(kMusicChannel);
  if (!chunk) return;
  Mix_Volume(kMusicChannel, music_volume_);
  Mix_PlayChannel(kMusicChannel, chunk, -1);
}

void MixerBackend::StopMusic() { Mix_HaltChannel(kMusicChannel); }

void MixerBackend::SetMusicVolume(float volume) {
  // Remembered as well as applied, so PlayMusic can set it again for the next loop.
  music_volume_ = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  Mix_Volume(kMusicChannel, music_volume_);
}

}  // namespace rd

/*
 * Records sound requests, forwards them to an optional back end and runs the music. Callers just
 * set wishes (the wanted loop, its volume, a duck), and the hook after each update moves the
 * actual state towards them, stepping by real time. The gain sent on is the product of volume,
 * fade and duck.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace rd {
namespace {

// Moves by at most maxStep and stops at the target without overshooting.
float Toward(float value, float target, float maxStep) {
  if (value < target) return std::min(target, value + maxStep);
  return std::max(target, value - maxStep);
}

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

}  // namespace

Audio::Audio(World& world) : world_(world) {
  history_.reserve(kHistoryCapacity);
  hook_ = world_.AddHook(Phase::AfterUpdate, [this] { UpdateMusic(); });
}
// The hook captures `this`, so it must not outlive the service.
Audio::~Audio() { world_.RemoveHook(hook_); }

void Audio::Play(SoundRequest r) {
  if (r.clip.empty()) return;
  r.volume = Clamp01(r.volume);
  r.pitch = std::isfinite(r.pitch) ? std::clamp(r.pitch, 0.1f, 4.0f) : 1.0f;
  r.frame = world_.clock().frame;
  ++request_count_;
  // Must come before the push below, which moves the request away.
  if (backend_ && sound_enabled_) backend_->Play(r);
  // Dropping the oldest first keeps the size within the reserved capacity.
  if (history_.size() == kHistoryCapacity) history_.erase(history_.begin());
  history_.push_back(std::move(r));
}

void Audio::PlayMusic(std::string_view clip, float volume) {
  music_volume_ = Clamp01(volume);
  if (music_wanted_ != clip) music_wanted_.assign(clip);
}

void Audio::DuckMusic(float seconds) {
  // Written as a negation so that NaN is turned away along with zero and negatives.
  if (!(seconds > 0)) return;
  duck_until_ = std::max(duck_until_, world_.clock().realTime + seconds);
}

void Audio::UpdateMusic() {
  const float dt = world_.clock().realStep;
  const bool wanted = music_enabled_ && !music_wanted_.empty();
  if (music_playing_.empty()) {
    // Nothing to fade out: the wanted loop starts silent and fades in.
    music_fade_ = 0;
    if (wanted) {
      music_playing_ = music_wanted_;
      if (backend_) backend_->PlayMusic(music_playing_);
    }
  } else if (!wanted || music_playing_ != music_wanted_) {
    // From full level this takes 0.35 s. If the old loop is asked for again meanwhile, it fades
    // back in from its current level without a restart.
    music_fade_ = Toward(music_fade_, 0, dt / kMusicFadeOut);
    if (music_fade_ <= 0) {
      if (backend_) backend_->StopMusic();
      music_playing_.clear();
      if (wanted) {
        music_playing_ = music_wanted_;
        if (backend_) backend_->PlayMusic(music_playing_);
      }
    }
  } else {
    music_fade_ = Toward(music_fade_, 1, dt / kMusicFadeIn);
  }
  const bool ducked = world_.clock().realTime < duck_until_;
  // The rates are for a full 0 to 1 sweep, so going from 1 down to 0.2 takes 0.064 s and coming
  // back 0.56 s.
  music_duck_ = ducked ? Toward(music_duck_, kDuckGain, dt / kDuckDown) : Toward(music_duck_, 1, dt / kDuckUp);
  const float gain = music_playing_.empty() ? 0 : music_volume_ * music_fade_ * music_duck_;
  if (gain != music_gain_) {
    music_gain_ = gain;
    if (backend_) backend_->SetMusicVolume(gain);
  }
}

float Audio::PickPitch(float min, float max) {
  if (min > max) std::swap(min, max);
  return min + (max - min) * rng_.Unit();
}

size_t Audio::CountOf(std::string_view clip) const {
  return static_cast<size_t>(std::count_if(history_.begin(), history_.end(), [&](const SoundRequest& r) { return r.clip == clip; }));
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = std::move(backend);
  // The volume goes first, so the loop starts on the new back end at the current gain.
  if (backend_ && !music_playing_.empty()) {
    backend_->SetMusicVolume(music_gain_);
    backend_->PlayMusic(music_playing_);
  }
}

}  // namespace rd

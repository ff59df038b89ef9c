#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace rd {

Audio::Audio(World& world) : world_(world) {}
Audio::~Audio() = default;

void Audio::Play(SoundRequest r) {
  if (r.clip.empty()) return;
  r.volume = std::isfinite(r.volume) ? std::clamp(r.volume, 0.0f, 1.0f) : 1.0f;
  r.pitch = std::isfinite(r.pitch) ? std::clamp(r.pitch, 0.1f, 4.0f) : 1.0f;
  r.frame = world_.clock().frame;
  ++request_count_;
  if (backend_) backend_->Play(r);
  history_.push_back(std::move(r));
  if (history_.size() > kHistoryCapacity) history_.pop_front();
}

float Audio::PickPitch(float min, float max) {
  if (min > max) std::swap(min, max);
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  float t = static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
  return min + (max - min) * t;
}

size_t Audio::CountOf(std::string_view clip) const {
  return static_cast<size_t>(std::count_if(history_.begin(), history_.end(), [&](const SoundRequest& r) { return r.clip == clip; }));
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }

}  // namespace rd

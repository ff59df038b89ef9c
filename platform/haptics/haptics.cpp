/*
 * Writes each request to the history before looking at the back end, so the record is the same
 * with or without a device.
 */
#include "platform/haptics/haptics.h"

#include "platform/core/world.h"

namespace rd {

Haptics::Haptics(World& world) : world_(world) { history_.reserve(kHistoryCapacity); }
Haptics::~Haptics() = default;

void Haptics::Record(HapticRequest r) {
  r.frame = world_.clock().frame;
  r.realTime = world_.clock().realTime;
  // The size never passes the reserved capacity, so push_back does not reallocate; a full history
  // shifts 1023 entries down instead.
  if (history_.size() == kHistoryCapacity) history_.erase(history_.begin());
  history_.push_back(r);
  ++request_count_;
}

void Haptics::Vibrate() {
  HapticRequest r;
  r.kind = HapticRequest::Kind::Vibrate;
  Record(r);
  if (backend_) backend_->Vibrate();
}

void Haptics::Play(HapticType type, bool fallbackToVibrate, bool rumbleController) {
  HapticRequest r;
  r.kind = HapticRequest::Kind::Typed;
  r.type = type;
  r.fallbackToVibrate = fallbackToVibrate;
  r.rumbleController = rumbleController;
  Record(r);
  // Returning here also spares a None request the fallback vibration.
  if (!backend_ || type == HapticType::None) return;
  if (!backend_->Play(type, rumbleController) && fallbackToVibrate) backend_->Vibrate();
}

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) { backend_ = std::move(backend); }

}  // namespace rd

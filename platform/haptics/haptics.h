#pragma once
// Vibration and typed haptic feedback. A World service: world.Service<Haptics>().
//
// Every request is recorded, whether a back end renders it or not, so tests and the
// headless bot can see the feedback the game gave: the latest kHistoryCapacity requests are
// kept, and requestCount() counts them all. Headless runs have no back end.

#include <cstdint>
#include <vector>
#include <memory>

#include "platform/haptics/haptic_type.h"
#include "platform/haptics/haptics_backend.h"

namespace rd {

class World;

struct HapticRequest {
  enum class Kind { Vibrate, Typed };
  Kind kind = Kind::Vibrate;
  HapticType type = HapticType::None;  // None for a plain vibration
  bool fallbackToVibrate = false;
  bool rumbleController = false;
  uint64_t frame = 0;   // the world's frame number when it was asked for
  double realTime = 0;  // real seconds since start, then
};

class Haptics {
 public:
  static constexpr size_t kHistoryCapacity = 1024;

  explicit Haptics(World& world);
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  void Vibrate();
  // HapticType::None is recorded and renders nothing. With `fallbackToVibrate`, a back end
  // that cannot render the type plays a plain vibration instead; `rumbleController` asks
  // it to rumble a game controller as well.
  void Play(HapticType type, bool fallbackToVibrate = false, bool rumbleController = false);

  const std::vector<HapticRequest>& history() const { return history_; }
  uint64_t requestCount() const { return request_count_; }
  void ClearHistory() { history_.clear(); }

  // Replaces the back end (null: record only). Owned by the service from then on.
  void SetBackend(std::unique_ptr<HapticsBackend> backend);
  HapticsBackend* backend() const { return backend_.get(); }

 private:
  void Record(HapticRequest r);

  World& world_;
  std::unique_ptr<HapticsBackend> backend_;
  std::vector<HapticRequest> history_;  // oldest first; room for all made up front
  uint64_t request_count_ = 0;
};

}  // namespace rd

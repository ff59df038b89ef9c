#pragma once
// The progression events of the game flow, sent to the analytics service as design events.
// Level and stage are passed on unchanged: the saved level number (not wrapped to the level
// list) and a 1-based sector position.

#include <cstdint>
#include <string_view>

#include "platform/core/component.h"

namespace rd {

// The first part of each event name ("{kind}:lvl_{0}:stage_{1}"), for whoever reads the queue back.
inline constexpr std::string_view kPrepareEvent = "gamestart";
inline constexpr std::string_view kGameStartEvent = "start";
inline constexpr std::string_view kGameFailEvent = "fail";
inline constexpr std::string_view kGameCompleteEvent = "complete";

class AnalyticsCustomEvents : public Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}

  // Opens the analytics session; before any event.
  void Initialize();

  void OnPrepare(int32_t lvl, int32_t stage);       // "gamestart:lvl_{0}:stage_{1}"
  void OnGameStart(int32_t lvl, int32_t stage);     // "start:lvl_{0}:stage_{1}"
  void OnGameFail(int32_t lvl, int32_t stage);      // "fail:lvl_{0}:stage_{1}"
  void OnGameComplete(int32_t lvl, int32_t stage);  // "complete:lvl_{0}:stage_{1}"
};

}  // namespace rd

/*
 * Formats each step of a level attempt into a single event name and hands it to the analytics
 * service of the world. Initialize has to be called before the four event methods.
 */
#include "flow/analytics_custom_events.h"

#include <fmt/format.h>

#include "platform/analytics/analytics.h"
#include "platform/core/world.h"

namespace rd {
namespace {

// Level and stage travel inside the name itself: a fail on level 3, stage 2 is sent as
// fail:lvl_3:stage_2.
void Send(World& world, std::string_view kind, int32_t lvl, int32_t stage) {
  world.Service<Analytics>().DesignEvent(fmt::format("{}:lvl_{}:stage_{}", kind, lvl, stage));
}

}  // namespace

void AnalyticsCustomEvents::Initialize() { world().Service<Analytics>().Initialize(); }

void AnalyticsCustomEvents::OnPrepare(int32_t lvl, int32_t stage) {
  Send(world(), kPrepareEvent, lvl, stage);
}
void AnalyticsCustomEvents::OnGameStart(int32_t lvl, int32_t stage) {
  Send(world(), kGameStartEvent, lvl, stage);
}
void AnalyticsCustomEvents::OnGameFail(int32_t lvl, int32_t stage) {
  Send(world(), kGameFailEvent, lvl, stage);
}
void AnalyticsCustomEvents::OnGameComplete(int32_t lvl, int32_t stage) {
  Send(world(), kGameCompleteEvent, lvl, stage);
}

}  // namespace rd

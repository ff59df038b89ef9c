/*
 * Copies _targetFPS into the world's FrameRateSettings on creation; a later change of the field
 * isn't picked up here.
 */
#include "flow/set_target_fps.h"

#include "flow/frame_rate_settings.h"
#include "platform/core/world.h"

namespace rd {

void SetTargetFPS::OnCreate() {
  auto& settings = world().Service<FrameRateSettings>();
  settings.targetFrameRate = _targetFPS;
  settings.vSyncCount = 0;
}

}  // namespace rd

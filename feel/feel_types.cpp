#include "feel/feel_types.h"

#include "feel/camera_selector.h"
#include "feel/camera_shake_provider.h"
#include "feel/camera_zoom.h"
#include "feel/look_at_camera.h"
#include "feel/rotate_to_player_view.h"
#include "feel/slow_motion.h"
#include "platform/core/registry.h"

namespace rd {

void RegisterFeelTypes(TypeRegistry& r) {
  r.Register<CameraSelector>("CameraSelector");
  r.Register<RotateToPlayerView>("RotateToPlayerView");
  r.Register<CameraShakeProvider>("CameraShakeProvider");
  r.Register<LookAtCamera>("LookAtCamera");
  r.Register<SlowMotion>("SlowMotion");
  r.Register<CameraZoom>("CameraZoom");
}

}  // namespace rd

/*
 * Ties the camera and feedback components to their names in the type registry it is given, and
 * keeps no state of its own.
 */
#include "feel/feel_types.h"

#include "feel/camera_selector.h"
#include "feel/camera_shake_provider.h"
#include "feel/camera_zoom.h"
#include "feel/damage_feedback.h"
#include "feel/haptic_feedback.h"
#include "feel/look_at_camera.h"
#include "feel/rotate_to_player_view.h"
#include "feel/slow_motion.h"
#include "feel/sound_cues.h"
#include "levels/save_data.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"

namespace rd {

// The strings are separate from the C++ class names: a class can be renamed freely, but a changed
// string no longer matches scene files that hold the old one.
void RegisterFeelTypes(TypeRegistry& r) {
  r.Register<CameraSelector>("CameraSelector");
  r.Register<RotateToPlayerView>("RotateToPlayerView");
  r.Register<CameraShakeProvider>("CameraShakeProvider");
  r.Register<LookAtCamera>("LookAtCamera");
  r.Register<SlowMotion>("SlowMotion");
  r.Register<CameraZoom>("CameraZoom");
  r.Register<VibrationActivator>("VibrationActivator");
  r.Register<GameSounds>("GameSounds");
  r.Register<PlayerHurtSound>("PlayerHurtSound");
  r.Register<ConeAlarmSound>("ConeAlarmSound");
  r.Register<DamageFeedback>("DamageFeedback");
}

}  // namespace rd

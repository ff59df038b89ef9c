#pragma once
// The zoom of a launch hit: every virtual camera of the rig narrows its field of view linearly
// to _zoomFov, holds, and widens again to the one field of view the main camera had before the
// first frame, whatever each camera had before. Real-time tweens, like the slow motion it
// accompanies. Overlapping zooms are not guarded: the last tween to finish sets the value.

#include "feel/camera_selector.h"
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"

namespace rd {

class CameraZoom : public Behaviour {
 public:
  float _zoomFov = 45;         // degrees at the bottom
  float _zoomDuration = 0.3f;  // real seconds held
  float _zoomInTime = 0.2f;
  float _zoomOutTime = 0.1f;
  Ref<CameraSelector> _cameraSelector;
  float _startFov = 60;  // degrees; the main camera's, taken before the first frame

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("_zoomFov", 1, 179), &CameraZoom::_zoomFov);
    f.Field(Within("_zoomDuration", 0, 60), &CameraZoom::_zoomDuration);
    f.Field(Within("_zoomInTime", 0, 60), &CameraZoom::_zoomInTime);
    f.Field(Within("_zoomOutTime", 0, 60), &CameraZoom::_zoomOutTime);
    f.Field("_cameraSelector", &CameraZoom::_cameraSelector);
    f.Op("ActivateSlowMotion", &CameraZoom::ActivateSlowMotion);
  }

  // Starts one zoom on every camera of the rig. (Named like the slow motion's operation.)
  void ActivateSlowMotion();

  void OnFirstFrame() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  Connection _onDashed;
};

}  // namespace rd

/*
 * Each OnDashed event received while active starts a zoom-in tween on every camera of the rig, and
 * each of those starts its own delayed zoom-out when it completes. The value to return to is read
 * once from the main camera on the first frame. Deactivation only drops the subscription, so zooms
 * already running play to their end.
 */
#include "feel/camera_zoom.h"

#include "enemies/enemy_provider.h"
#include "levels/required_reference.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/tween/tween_system.h"

namespace rd {

namespace {

// A linear real-time tween of one camera's field of view; it dies with the camera.
Tween FovTween(World& world, VirtualCamera& camera, float end, float duration) {
  VirtualCamera* cam = &camera;
  return Tweens(world)
      .To<float>([cam] { return cam->lens.fieldOfView; },
                 [cam](float fov) { cam->lens.fieldOfView = fov; }, end, duration)
      .SetEase(Ease::Linear)
      .SetUnscaled()
      .SetTarget(static_cast<const Object*>(cam));
}

}  // namespace

void CameraZoom::OnFirstFrame() {
  // Without a main camera the field's default of 60 degrees stays in use.
  if (Camera* main = Camera::Main(world())) _startFov = main->fieldOfView;
}

void CameraZoom::ActivateSlowMotion() {
  World* w = &world();
  const float startFov = _startFov;
  const float hold = _zoomDuration;
  const float outTime = _zoomOutTime;
  for (const Ref<VirtualCamera>& ref : RequireReference(_cameraSelector, *this, "_cameraSelector").Cameras()) {
    VirtualCamera* camera = ref.get();
    if (!camera) throw MissingReference(MissingReferenceMessage(*this, "_cameraSelector.cameras"));
    // Everything is captured by value and not through this, so the way back does not depend on the
    // component still existing. With the defaults: 0.2 seconds in, 0.3 held, 0.1 out, 0.6 in all.
    FovTween(*w, *camera, _zoomFov, _zoomInTime).OnComplete([w, camera, startFov, hold, outTime] {
      FovTween(*w, *camera, startFov, outTime).SetDelay(hold);
    });
  }
}

void CameraZoom::OnActivate() {
  _onDashed = EnemyProvider::OnDashed.Subscribe([this] {
    // Caught here so that an incomplete rig is logged and the exception does not travel into the
    // code raising the event.
    try {
      ActivateSlowMotion();
    } catch (const MissingReference& e) {
      log::Error(e.what());
    }
  });
}

void CameraZoom::OnDeactivate() { _onDashed.Disconnect(); }

}  // namespace rd

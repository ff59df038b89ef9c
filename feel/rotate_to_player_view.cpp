#include "feel/rotate_to_player_view.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "player/sling_behaviour.h"

namespace rd {

void RotateToPlayerView::OnCreate() {
  _camera = GetComponent<VirtualCamera>();
  _selfTransform = &transform();
}

void RotateToPlayerView::OnLateFrame() {
  VirtualCamera* camera = _camera.get();
  Transform* self = _selfTransform.get();
  if (!camera || !self) return;
  Transform* target = camera->follow.get();
  if (!target) return;
  // The sling's stick works in screen space: turning the view under a held stick would
  // turn the aim with it.
  if (const SlingBehaviour* sling = target->GetComponent<SlingBehaviour>(); sling && sling->IsAiming()) return;

  const float pitch = ToEuler(self->rotation()).x;
  const float heading = ToEuler(target->rotation()).y;
  const Quat aim = FromEuler({pitch, heading, 0});
  if (_rotateImmediately) {
    self->SetRotation(aim);
    return;
  }
  const float maxDegrees = _alignSmooth * world().clock().frameStep;
  self->SetRotation(RotateTowards(self->rotation(), aim, maxDegrees));
}

}  // namespace rd

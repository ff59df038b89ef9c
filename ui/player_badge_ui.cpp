/*
 * Projects the player's offset position into the viewport and pins the rect's anchors there.
 * Placing on activation as well as each late frame avoids showing the badge at an old spot first.
 */
#include "ui/player_badge_ui.h"

#include "platform/camera/camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "player/player_provider.h"

namespace rd {

void PlayerBadgeUI::OnActivate() { Place(); }

void PlayerBadgeUI::OnLateFrame() { Place(); }

void PlayerBadgeUI::Place() {
  const Transform* player = PlayerProvider::playerTransform.get();
  auto* rect = GetComponent<RectTransform>();
  if (!player || !rect) return;
  // The main camera is looked up only while the reference is empty, then reused.
  if (!camera_) camera_ = Camera::Main(world());
  const Camera* camera = camera_.get();
  if (!camera) return;
  const Vec3 viewport = camera->WorldToViewportPoint(player->position() + _worldOffset);
  // Behind the camera the point means nothing; keep the last place.
  if (viewport.z <= 0) return;
  rect->anchorMin = rect->anchorMax = Vec2(viewport.x, viewport.y);
}

}  // namespace rd

/*
 * Plays the sling through queued pointer events, as a small state machine advanced by one Drive
 * call a frame. A call either presses and drags the joystick, keeps holding, releases it, or
 * waits. Find has to fill the sling list first.
 */
#include "app/bot_sling.h"

#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "player/dash_behaviour.h"
#include "player/dash_target.h"
#include "player/sling_behaviour.h"

namespace rd::app {
namespace {
// With a smoothness of 12 the aim point is within a hundredth of the target after this.
constexpr double kHoldSeconds = 0.45;
constexpr double kBetweenLaunches = 0.25;
}  // namespace

void SlingAim::Find(World& world) {
  std::vector<SlingBehaviour*> found;
  for (const auto& scene : world.scenes())
    for (const auto& root : scene->roots())
      if (root->alive()) root->GetComponentsInChildren(found, /*includeInactive=*/true);
  slings_.assign(found.begin(), found.end());
}

// True means the sling owns this frame, even if nothing was queued, so the caller must not tap.
// The press and release times are compared with `now`, which has to come from one steadily rising
// clock.
bool SlingAim::Drive(World& world, const DashBehaviour* targets, double now) {
  // The first on an active object, as a search would find it.
  SlingBehaviour* sling = nullptr;
  for (const Ref<SlingBehaviour>& ref : slings_)
    if (SlingBehaviour* s = ref.get(); s && s->object().activeInHierarchy()) {
      sling = s;
      break;
    }
  if (!sling || !sling->isActiveAndEnabled()) return false;
  Joystick* joystick = sling->_joystick.get();
  if (!joystick || !joystick->isActiveAndEnabled()) return false;
  Input& input = world.Service<Input>();
  if (holding_) {
    if (now - held_at_ >= kHoldSeconds) {
      // Releasing where the pointer already is leaves the aim unchanged.
      input.QueuePointerUp(input.pointerNormalized());
      holding_ = false;
      launched_at_ = now;
    }
    return true;
  }
  // A negative launched_at_ means no launch yet. A press at 10.00 is released from 10.45 on; after
  // a release at 10.45 the next press waits until 10.70.
  if (sling->_onMoving || (launched_at_ >= 0 && now - launched_at_ < kBetweenLaunches)) return true;
  DashTarget* target = nullptr;
  if (!targets || !targets->TryGetNearestTarget(target)) return true;
  const Vec3 way = target->transform().position() - sling->transform().position();
  // A target straight above or below gives no horizontal direction to aim in.
  if (glm::length(Vec2(way.x, way.z)) < 1e-3f) return true;
  // The stick aims on the screen, relative to the camera.
  const Vec2 direction = sling->StickFor(way);
  const RectTransform* rect = joystick->GetComponent<RectTransform>();
  const Vec2 size = input.screenSize();
  const Vec2 press = rect ? rect->ScreenRect().center() : size * 0.5f;
  input.QueuePointerDown(press / size);
  input.QueuePointerMove((press + direction * joystick->radius) / size);
  holding_ = true;
  held_at_ = now;
  return true;
}

}  // namespace rd::app

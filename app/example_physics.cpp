#include "app/example_physics.h"

#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/humanoid_rig.h"
#include "platform/ragdoll/puppet.h"
#include "platform/tasks/waits.h"
#include "platform/tween/tween_system.h"

namespace rd::app {

void ExampleSweep::OnFirstFrame() {
  auto* body = GetComponent<Rigidbody>();
  if (!body) {
    log::Errorf("ExampleSweep on '{}': no Rigidbody on the object", object().name());
    return;
  }
  Tweens(world()).MoveBody(*body, to, duration).SetEase(Ease::Linear).SetUpdate(UpdateOn::Physics);
}

void ExampleTriggerLog::OnTriggerEnter(Collider& other) {
  log::Infof("[EXAMPLE] {} entered {}", other.object().name(), object().name());
}

void ExampleRagdoll::OnCreate() {
  // Joints read their fields when they activate, so the rig is built detached.
  auto rigRoot = std::make_unique<SceneObject>(object().name() + " Rig");
  HumanoidRigSettings settings;
  settings.height = height;
  settings.layer = object().layer();
  HumanoidRig rig = BuildHumanoidRig(*rigRoot, settings);
  puppet_ = Ref<Puppet>(rig.puppet);
  object().AddChild(std::move(rigRoot));
}

void ExampleRagdoll::OnFirstFrame() { Run(KillAndWatch(this)); }

Task<void> ExampleRagdoll::KillAndWatch(ExampleRagdoll* self) {
  co_await WaitSeconds(self->killAfter);
  Puppet* puppet = self->puppet_.get();
  if (!puppet) co_return;
  PuppetStateSettings settings;
  puppet->Kill(settings);
  log::Infof("[EXAMPLE] {} died", self->object().name());
  // The muscles hold the pose they died in while they let go; watch only after that.
  co_await WaitSeconds(settings.killDuration + 0.25f);
  if (!self->puppet_) co_return;
  // At rest: the pelvis has moved less than a millimetre a step for a quarter of a second.
  Ref<Rigidbody> pelvis = puppet->muscles().front().rigidbody;
  Vec3 last = pelvis->position();
  for (int quiet = 0; quiet < 10;) {
    co_await WaitSeconds(0.025f);
    if (!pelvis) co_return;
    Vec3 now = pelvis->position();
    quiet = glm::length(now - last) < 0.01f * 0.1f ? quiet + 1 : 0;
    last = now;
  }
  log::Infof("[EXAMPLE] {} came to rest, pelvis {:.2f} above the floor", self->object().name(), last.y);
}

}  // namespace rd::app

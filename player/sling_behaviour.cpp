#include "player/sling_behaviour.h"

#include <algorithm>

#include "enemies/enemy_provider.h"
#include "levels/required_reference.h"
#include "platform/anim/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/joystick.h"
#include "player/sling_dash_line.h"

namespace rd {

const int SlingBehaviour::Stretch = Animator::StringToHash("Stretch");

void SlingBehaviour::OnCreate() { _selfTransform = &transform(); }

Vec3 SlingBehaviour::PlayerPosition() const { return _selfTransform->position(); }

void SlingBehaviour::OnActivate() {
  Joystick& joystick = RequireReference(_joystick, *this, "_joystick");
  pressed_ = joystick.OnPointerDown.Subscribe([this] { OnJoystickPressed(); });
  released_ = joystick.OnPointerUp.Subscribe([this] { OnJoystickReleased(); });
}

void SlingBehaviour::OnDeactivate() {
  pressed_.Disconnect();
  released_.Disconnect();
}

void SlingBehaviour::OnFrame() {
  if (_onMoving) return;
  const Joystick& joystick = RequireReference(_joystick, *this, "_joystick");
  const Vec2 input = joystick.direction();
  const Vec3 position = PlayerPosition();

  const Vec3 target = position + Vec3(input.x * _maxDistance, 0, input.y * _maxDistance) + 0.1f * kUp;
  const float follow = std::clamp(world().clock().realStep * _smoothness, 0.0f, 1.0f);
  _endPosition = glm::mix(_endPosition, target, follow);

  DashLine& inputLine = RequireReference(_inputLine, *this, "_inputLine");
  inputLine.StartPos = position;
  inputLine.EndPos = _endPosition;

  if (_rotateToInput && glm::length(input) != 0) {
    const Vec3 flat = ProjectOnPlane(_endPosition - position, kUp);
    if (glm::length(flat) > 0.01f) _selfTransform->SetRotation(LookRotation(flat, kUp));
  }

  DashLine& dashLine = RequireReference(_dashLine, *this, "_dashLine");
  const Vec3 aim = _endPosition - position;
  _hitInfo = RaycastHit{};
  bool counted = false;
  Transform* enemy = nullptr;
  if (world().Service<PhysicsWorld>().Raycast(position, aim, glm::length(aim), _rayCastMask, _hitInfo)) {
    Transform* hit = _hitInfo.transform();
    enemy = hit ? hit->parent() : nullptr;
    counted = enemy && enemy->GetComponent<EnemyProvider>();
  }
  if (counted) {
    log::Info("hitInfo : ", _hitInfo.collider->object().name());
    _hasHit = true;
    dashLine.object().SetActive(true);
    dashLine.StartPos = position;
    dashLine.EndPos = enemy->position();
  } else {
    _hasHit = false;
    dashLine.object().SetActive(false);
  }

  RequireReference(_animator, *this, "_animator").SetFloat(Stretch, glm::length(input));
}

void SlingBehaviour::OnJoystickPressed() {
  _rotateToInput = true;
  RequireReference(_inputLine, *this, "_inputLine").object().SetActive(true);
}

void SlingBehaviour::OnJoystickReleased() {
  Launch();
  _rotateToInput = false;
  RequireReference(_inputLine, *this, "_inputLine").object().SetActive(false);
  RequireReference(_animator, *this, "_animator").SetFloat(Stretch, 0);
}

void SlingBehaviour::Launch() {
  const Vec3 position = PlayerPosition();
  if (glm::distance(_endPosition, position) < _deadZoneRadius) return;
  Vec3 destination = _endPosition;
  if (_hasHit)
    if (Transform* hit = _hitInfo.transform()) destination = hit->position();
  Rigidbody& body = RequireReference(_rb, *this, "_rb");
  _onMoving = true;
  SceneObject* vfx = world().Instantiate(RequireReference(_dashVFX, *this, "_dashVFX"));
  vfx->transform().SetPosition(position + 0.2f * kUp);
  OnSlingBegin.Raise();
  Ref<SlingBehaviour> self(this);
  Tweens(world())
      .MoveBody(body, destination, glm::distance(destination, position) / _moveSpeed)
      .SetEase(_moveEase)
      .SetUpdate(UpdateOn::Physics)
      .SetUnscaled()
      .OnComplete([self] {
        if (SlingBehaviour* s = self.get()) s->_onMoving = false;
      });
}

}  // namespace rd

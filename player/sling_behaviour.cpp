#include "player/sling_behaviour.h"

#include <algorithm>

#include "enemies/enemy_provider.h"
#include "levels/required_reference.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/joystick.h"
#include "player/dash_behaviour.h"
#include "player/sling_dash_line.h"

namespace rd {

const int SlingBehaviour::Stretch = Animator::StringToHash("Stretch");

namespace {
// The stick's x: the flat forward turned a quarter to the right about world up.
Vec3 RightOf(const Vec3& forward) { return {forward.z, 0, -forward.x}; }
}  // namespace

void SlingBehaviour::OnCreate() {
  _selfTransform = &transform();
  dashMode_ = GetComponent<DashBehaviour>();
}

Vec3 SlingBehaviour::PlayerPosition() const { return _selfTransform->position(); }

bool SlingBehaviour::IsAiming() const {
  const Joystick* joystick = _joystick.get();
  return isActiveAndEnabled() && _rotateToInput && joystick && joystick->held();
}

Vec3 SlingBehaviour::CameraForward() const {
  // The live virtual camera's pose carries no shake, so a hit's shake does not jolt the aim.
  const Transform* view = nullptr;
  if (const CameraBrain* brain = world().FindService<CameraBrain>())
    if (VirtualCamera* live = brain->live()) view = &live->transform();
  if (!view)
    if (Camera* main = Camera::Main(world())) view = &main->transform();
  if (!view) return {0, 0, 1};
  Vec3 flat = ProjectOnPlane(view->forward(), kUp);
  // A camera looking straight down has the top of the screen along its own up.
  if (glm::length(flat) < 1e-4f) flat = ProjectOnPlane(view->up(), kUp);
  return glm::length(flat) < 1e-4f ? Vec3{0, 0, 1} : glm::normalize(flat);
}

Vec3 SlingBehaviour::AimForward() const { return IsAiming() ? aimForward_ : CameraForward(); }

Vec2 SlingBehaviour::StickFor(const Vec3& way) const {
  const Vec3 forward = AimForward();
  const Vec2 stick(glm::dot(way, RightOf(forward)), glm::dot(way, forward));
  return glm::length(stick) > 0 ? glm::normalize(stick) : Vec2{0};
}

void SlingBehaviour::ShowControls() {
  SceneObject* controls = _controls.get();
  if (!controls) return;
  const bool shown = !dashMode_ || dashMode_->dashIsActive();
  if (controls->activeSelf() != shown) controls->SetActive(shown);
}

// A stick switched off under the finger resets without a release: the aim is dropped, and
// nothing is launched that the player did not let go of.
void SlingBehaviour::CancelAim() {
  _rotateToInput = false;
  RequireReference(_inputLine, *this, "_inputLine").object().SetActive(false);
  RequireReference(_animator, *this, "_animator").SetFloat(Stretch, 0);
}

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
  ShowControls();
  const Joystick& joystick = RequireReference(_joystick, *this, "_joystick");
  if (_rotateToInput && !joystick.held()) CancelAim();
  if (_onMoving) return;
  const Vec2 input = joystick.direction();
  const Vec3 position = PlayerPosition();

  const Vec3 forward = AimForward();
  const Vec3 target = position + (input.x * RightOf(forward) + input.y * forward) * _maxDistance + 0.1f * kUp;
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
    log::Info("hitInfo : " + _hitInfo.collider->object().name());
    _hasHit = true;
    dashLine.object().SetActive(true);
    dashLine.StartPos = position;
    dashLine.EndPos = enemy->position();
  } else {
    _hasHit = false;
    dashLine.object().SetActive(false);
  }
  inputLine.SetDotsShown(!counted);
  const bool launches = glm::distance(_endPosition, position) >= _deadZoneRadius;
  inputLine.SetTint(launches ? _missColor : _deadZoneColor);

  RequireReference(_animator, *this, "_animator").SetFloat(Stretch, glm::length(input));
}

void SlingBehaviour::OnJoystickPressed() {
  aimForward_ = CameraForward();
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

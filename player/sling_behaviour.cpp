#include "player/sling_behaviour.h"

#include <algorithm>
#include <cmath>

#include "enemies/enemy_provider.h"
#include "levels/required_reference.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera.h"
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
// The flat forward turned a quarter to the right about world up.
Vec3 RightOf(const Vec3& forward) { return {forward.z, 0, -forward.x}; }
}  // namespace

void SlingBehaviour::OnCreate() { _selfTransform = &transform(); }

Vec3 SlingBehaviour::PlayerPosition() const { return _selfTransform->position(); }

bool SlingBehaviour::IsAiming() const {
  const Joystick* joystick = _joystick.get();
  return isActiveAndEnabled() && _rotateToInput && joystick && joystick->held();
}

// Short steps along the camera's flat right R and forward F show on the screen as the pixel
// steps sR and sF from the player; a ground step aR + bF shows as a·sR + b·sF, so the
// stick's axes are the columns of the inverse of [sR sF], laid back on R and F. A straight
// ground line stays straight on the screen, so the whole aim line runs the stick's way.
SlingBehaviour::AimAxes SlingBehaviour::CameraAxes() const {
  const Camera* camera = Camera::Main(world());
  if (!camera) return {};
  const Transform& view = camera->transform();
  Vec3 forward = ProjectOnPlane(view.forward(), kUp);
  // A camera looking straight down has the top of the screen along its own up.
  if (glm::length(forward) < 1e-4f) forward = ProjectOnPlane(view.up(), kUp);
  if (glm::length(forward) < 1e-4f) return {};
  forward = glm::normalize(forward);
  const Vec3 right = RightOf(forward);
  const Vec3 at = PlayerPosition();
  // Short steps: the stick's way is the screen's slope at the player, which a metre-long
  // chord would bend by perspective.
  constexpr float kStep = 0.01f;
  const Vec3 p = camera->WorldToScreenPoint(at);
  const Vec3 r = camera->WorldToScreenPoint(at + kStep * right);
  const Vec3 f = camera->WorldToScreenPoint(at + kStep * forward);
  AimAxes flat{right, forward};
  if (p.z <= 0 || r.z <= 0 || f.z <= 0) return flat;  // the player is behind the camera
  const Vec2 sR(r.x - p.x, r.y - p.y);
  const Vec2 sF(f.x - p.x, f.y - p.y);
  const float det = sR.x * sF.y - sF.x * sR.y;
  if (std::fabs(det) < 1e-6f * glm::length(sR) * glm::length(sF)) return flat;
  // inverse of [sR sF] = [ sF.y -sF.x ; -sR.y sR.x ] / det
  return {(sF.y * right - sR.y * forward) / det, (-sF.x * right + sR.x * forward) / det};
}

SlingBehaviour::AimAxes SlingBehaviour::Axes() const { return IsAiming() ? aimAxes_ : CameraAxes(); }

Vec3 SlingBehaviour::AimDirection(Vec2 stick) const {
  const AimAxes axes = Axes();
  const Vec3 way = stick.x * axes.x + stick.y * axes.y;
  return glm::length(way) > 0 ? glm::normalize(way) : Vec3{0};
}

Vec2 SlingBehaviour::StickFor(const Vec3& way) const {
  // Solve way = a·x + b·y on the ground plane.
  const AimAxes axes = Axes();
  const float det = axes.x.x * axes.y.z - axes.y.x * axes.x.z;
  if (det == 0) return Vec2{0};
  const Vec2 stick((way.x * axes.y.z - axes.y.x * way.z) / det, (axes.x.x * way.z - way.x * axes.x.z) / det);
  return glm::length(stick) > 0 ? glm::normalize(stick) : Vec2{0};
}

void SlingBehaviour::ShowControls() {
  SceneObject* controls = _controls.get();
  if (!controls) return;
  if (!dashMode_) dashMode_ = GetComponent<DashBehaviour>();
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

  const Vec3 target = position + AimDirection(input) * (glm::length(input) * _maxDistance) + 0.1f * kUp;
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
  inputLine.SetDotsShown(!counted);
  const bool launches = glm::distance(_endPosition, position) >= _deadZoneRadius;
  inputLine.SetTint(launches ? _missColor : _deadZoneColor);

  RequireReference(_animator, *this, "_animator").SetFloat(Stretch, glm::length(input));
}

void SlingBehaviour::OnJoystickPressed() {
  aimAxes_ = CameraAxes();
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

/*
 * Holds a subscription to EnemyProvider::OnDashed between activation and deactivation, and answers
 * each event with one shake using the current field values.
 */
#include "feel/camera_shake_provider.h"

#include "enemies/enemy_provider.h"
#include "platform/camera/camera_shake.h"

namespace rd {

void CameraShakeProvider::Shake() {
  CameraShake::Instance(world()).ShakeOnce(magnitude, roughness, fadeInTime, fadeOutTime);
}

void CameraShakeProvider::OnActivate() {
  _onDashed = EnemyProvider::OnDashed.Subscribe([this] { Shake(); });
}

void CameraShakeProvider::OnDeactivate() { _onDashed.Disconnect(); }

}  // namespace rd

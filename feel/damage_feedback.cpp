/*
 * Turns a loss of hit points into one stored time stamp, and the age of that stamp into the
 * opacity of the vignette. OnHealthChange compares each value with the last and calls Feel, which
 * stamps the clock and starts the shake and vibration; OnFrame then passes Intensity to Paint.
 * OnCreate has to come first, because it records the alphas that Paint scales.
 */
#include "feel/damage_feedback.h"

#include <algorithm>

#include "levels/save_data.h"
#include "platform/camera/camera_shake.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/haptics/haptics.h"
#include "platform/ui/graphic.h"
#include "player/health.h"
#include "player/player_provider.h"

namespace rd {

void DamageFeedback::OnCreate() {
  std::vector<Graphic*> graphics;
  object().GetComponentsInChildren(graphics, /*includeInactive=*/true);
  layers_.reserve(graphics.size());
  for (Graphic* g : graphics) layers_.push_back({Ref<Graphic>(g), g->color.a});
  // Must follow the loop above, since painting overwrites the alphas it records. painted_ starts
  // at -1, so this first call is not skipped as unchanged.
  Paint(0);
}

void DamageFeedback::OnActivate() { Follow(PlayerProvider::playerTransform.get()); }

void DamageFeedback::OnDeactivate() {
  healthChange_.Disconnect();
  followed_.reset();
  health_.reset();
  flashStart_ = -1;
  Paint(0);
}

void DamageFeedback::Follow(Transform* player) {
  healthChange_.Disconnect();
  followed_ = player;
  health_ = player ? player->GetComponent<Health>() : nullptr;
  if (Health* hp = health_.get()) {
    // Seeds the comparison, so moving to a player with less health than the last one is not taken
    // for a hit.
    lastHp_ = hp->HP();
    healthChange_ = hp->OnHealthChange.Subscribe([this](float value) { OnHealthChange(value); });
  }
}

void DamageFeedback::OnHealthChange(float hp) {
  const bool hurt = hp < lastHp_;
  lastHp_ = hp;
  if (hurt) Feel();
}

void DamageFeedback::Feel() {
  flashStart_ = world().clock().RealTime();
  CameraShake::Instance(world()).ShakeOnce(magnitude, roughness, fadeInTime, fadeOutTime);
  if (const SaveData* save = _saveData.get(); save && save->saveDataWrapper.VibrationsEnabled)
    world().Service<Haptics>().Play(_haptic, /*fallbackToVibrate=*/false, /*rumbleController=*/false);
}

float DamageFeedback::Intensity() const {
  if (flashStart_ < 0) return 0;
  const float age = static_cast<float>(world().clock().RealTime() - flashStart_);
  if (age < _flashInTime) return _flashInTime > 0 ? age / _flashInTime : 1;
  // With the default times, an age of 0.265 s gives 1 - 0.225 / 0.45 = 0.5, and from 0.49 s on the
  // result stays 0.
  return std::clamp(1 - (age - _flashInTime) / _flashOutTime, 0.0f, 1.0f);
}

void DamageFeedback::Paint(float intensity) {
  if (intensity == painted_) return;
  painted_ = intensity;
  for (Layer& layer : layers_)
    if (Graphic* g = layer.graphic.get()) g->color.a = layer.alpha * intensity;
}

void DamageFeedback::OnFrame() {
  // A new level places a new player (and a destroyed one reads as empty).
  if (PlayerProvider::playerTransform.get() != followed_.get() || (followed_ && !health_))
    Follow(PlayerProvider::playerTransform.get());
  Paint(Intensity());
}

}  // namespace rd

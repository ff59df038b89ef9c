/*
 * Plays scene sounds in answer to game events, and hands the saved sound and music switches to the
 * audio service. GameSounds and PlayerHurtSound are driven by subscriptions made on activation and
 * dropped on deactivation, while ConeAlarmSound polls its cone every frame and reacts to the
 * change from empty to occupied. Each keeps a little memory between calls, such as the last time
 * or the last health, to decide whether a moment deserves a sound.
 */
#include "feel/sound_cues.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "enemies/enemy_provider.h"
#include "enemies/field_of_view.h"
#include "enemies/money_stack.h"
#include "levels/player_transporter.h"
#include "levels/required_reference.h"
#include "levels/save_data.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_source.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "player/dash_player_provider.h"
#include "player/health.h"
#include "player/sling_behaviour.h"
#include "player/sling_player_provider.h"

namespace rd {
namespace {

void PlayIfSet(const Ref<SoundSource>& sound) {
  if (SoundSource* s = sound.get()) s->Play();
}

}  // namespace

void GameSounds::OnActivate() {
  SaveData& save = RequireReference(_saveData, *this, "_saveData");
  // Applied once by hand, since the subscription below reports only later updates of the record.
  ApplySwitches(save);
  subscriptions_.push_back(save.SaveDataUpdate.Subscribe([this](SaveData& s) { ApplySwitches(s); }));
  subscriptions_.push_back(DashPlayerProvider::OnPlayerDashed.Subscribe([this] { PlayIfSet(_dashSound); }));
  subscriptions_.push_back(SlingBehaviour::OnSlingBegin.Subscribe([this] { PlayIfSet(_dashSound); }));
  subscriptions_.push_back(EnemyProvider::OnKilled.Subscribe([this] { PlayIfSet(_killSound); }));
  subscriptions_.push_back(MoneyStack::OnMoneyStackCollected.Subscribe([this] { MoneyCollected(); }));
  subscriptions_.push_back(DashPlayerProvider::OnPlayerDied.Subscribe([this] { PlayIfSet(_playerDiedSound); }));
  subscriptions_.push_back(SlingPlayerProvider::OnSlingPlayerDied.Subscribe([this] { PlayIfSet(_playerDiedSound); }));
  if (PlayerTransporter* transporter = _transporter.get())
    subscriptions_.push_back(transporter->OnTransitionBegin.Subscribe([this] { PlayIfSet(_transitionSound); }));
  for (size_t i = 0; i < _uiButtons.size(); ++i)
    subscriptions_.push_back(RequireReference(_uiButtons[i], *this, "_uiButtons/" + std::to_string(i))
                                 .OnClicked.Subscribe([this] { PlayIfSet(_clickSound); }));
}

void GameSounds::OnDeactivate() { subscriptions_.clear(); }

void GameSounds::ApplySwitches(const SaveData& save) {
  Audio& audio = world().Service<Audio>();
  audio.SetSoundEnabled(save.saveDataWrapper.SoundEnabled);
  audio.SetMusicEnabled(save.saveDataWrapper.MusicEnabled);
}

// An empty optional leaves its switch as it was: EnableSound passes true and nullopt, so the music
// setting is saved unchanged.
void GameSounds::SetSwitches(std::optional<bool> sound, std::optional<bool> music) {
  SaveData& save = RequireReference(_saveData, *this, "_saveData");
  if (sound) save.saveDataWrapper.SoundEnabled = *sound;
  if (music) save.saveDataWrapper.MusicEnabled = *music;
  save.Save();
  // A save that could not be written still switches the sound of this run.
  ApplySwitches(save);
}

void GameSounds::MoneyCollected() {
  const double now = world().clock().gameTime;
  // With a gap of 0.8 s, pickups at 10.0, 10.5 and 11.6 s give chain lengths 1, 2 and 1, as the
  // last comes 1.1 s after the one before.
  money_chain_ = now - last_money_ <= _moneyChainGap ? money_chain_ + 1 : 1;
  last_money_ = now;
  // A pickup silenced here has already been counted. After pickups at 10.00 and 10.03 s, one at
  // 10.10 s is the second heard but the third in the chain, so it plays two steps up.
  if (now - last_money_sound_ < _moneyMinInterval) return;
  last_money_sound_ = now;
  // The first pickup has exponent 0 and plays at pitch 1. With the defaults, the 13th and later
  // ones stay at 1.0595 to the power 12, about 2.
  if (SoundSource* s = _moneySound.get())
    s->PlayPitched(std::pow(_moneyPitchStep, static_cast<float>(std::min(money_chain_ - 1, _moneyChainSteps))));
}

void PlayerHurtSound::OnActivate() {
  Health& health = RequireReference(_health, *this, "_health");
  last_hp_ = health.HP();
  changed_ = health.OnHealthChange.Subscribe([this](float hp) {
    // The death has a sound of its own.
    if (hp < last_hp_ && hp > 0) PlayIfSet(_hurtSound);
    // Updated on healing too, so a rise from 40 to 70 followed by a drop to 60 counts as a hurt.
    last_hp_ = hp;
  });
}

void PlayerHurtSound::OnDeactivate() { changed_.Disconnect(); }

void ConeAlarmSound::OnActivate() {
  RequireReference(_fov, *this, "_fov");  // a missing cone is reported once, not every frame
  // A cone that already sees something when activated counts as newly seeing. last_alarm_ is kept,
  // so switching the cone off and on does not get round the interval.
  seeing_ = false;
}

void ConeAlarmSound::OnFrame() {
  const FieldOfView* fov = _fov.get();
  if (!fov) return;
  const bool seeing = !fov->visibleTargets.empty();
  if (seeing && !seeing_) {
    const double now = world().clock().gameTime;
    if (now - last_alarm_ >= _minInterval) {
      last_alarm_ = now;
      PlayIfSet(_alarmSound);
    }
  }
  // Also set when the interval held the alarm back: that sighting is dropped, not postponed, and
  // the cone must lose sight of everything before it can sound again.
  seeing_ = seeing;
}

}  // namespace rd

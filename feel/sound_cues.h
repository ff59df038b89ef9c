#pragma once
// The sounds of the moments the game raises, each through a SoundSource of the scene (an empty
// reference leaves that moment silent).
//
// GameSounds (one, in the main scene): the game-wide signals — every dash or sling launch, every
// kill, every money stack reaching the player (each pickup of a quick chain a step higher, up to
// _moneyChainSteps steps; a chain ends after _moneyChainGap seconds of game time without one),
// clicks on the listed buttons, the dash and sling player's death and the start of a sector
// transition. It also owns the sound and music switches of the saved record: it hands them to
// the Audio service when it becomes active and after every load or save of the record, and the
// settings panel's buttons call EnableSound, DisableSound, EnableMusic and DisableMusic.
//
// PlayerHurtSound (on a player): a damage that leaves its Health alive.
// ConeAlarmSound (on a vision cone): the cone starts seeing something after seeing nothing,
// at most once per _minInterval seconds of game time, so a player on the cone's edge does not
// make it chatter.

#include <optional>
#include <vector>

#include "enemies/field_of_view.h"
#include "levels/player_transporter.h"
#include "levels/save_data.h"
#include "platform/audio/sound_source.h"
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"
#include "platform/ui/button.h"
#include "player/health.h"

namespace rd {

class GameSounds : public Behaviour {
 public:
  Ref<SaveData> _saveData;
  Ref<PlayerTransporter> _transporter;
  Ref<SoundSource> _dashSound;
  Ref<SoundSource> _killSound;
  Ref<SoundSource> _moneySound;
  Ref<SoundSource> _clickSound;
  Ref<SoundSource> _playerDiedSound;
  Ref<SoundSource> _transitionSound;
  std::vector<Ref<Button>> _uiButtons;
  float _moneyChainGap = 0.8f;     // seconds of game time
  float _moneyPitchStep = 1.0595f;  // a semitone per pickup
  int _moneyChainSteps = 12;
  // Stacks landing together sound as one: pickups closer than this play nothing more.
  float _moneyMinInterval = 0.06f;

  template <class F>
  static void Describe(F& f) {
    f.Field("_saveData", &GameSounds::_saveData);
    f.Field("_transporter", &GameSounds::_transporter);
    f.Field("_dashSound", &GameSounds::_dashSound);
    f.Field("_killSound", &GameSounds::_killSound);
    f.Field("_moneySound", &GameSounds::_moneySound);
    f.Field("_clickSound", &GameSounds::_clickSound);
    f.Field("_playerDiedSound", &GameSounds::_playerDiedSound);
    f.Field("_transitionSound", &GameSounds::_transitionSound);
    f.Field("_uiButtons", &GameSounds::_uiButtons);
    f.Field(Within("_moneyChainGap", 0, 60), &GameSounds::_moneyChainGap);
    f.Field(Within("_moneyPitchStep", 1, 2), &GameSounds::_moneyPitchStep);
    f.Field(Within("_moneyChainSteps", 0, 48), &GameSounds::_moneyChainSteps);
    f.Field(Within("_moneyMinInterval", 0, 1), &GameSounds::_moneyMinInterval);
    f.Op("EnableSound", &GameSounds::EnableSound);
    f.Op("DisableSound", &GameSounds::DisableSound);
    f.Op("EnableMusic", &GameSounds::EnableMusic);
    f.Op("DisableMusic", &GameSounds::DisableMusic);
  }

  void EnableSound() { SetSwitches(true, std::nullopt); }
  void DisableSound() { SetSwitches(false, std::nullopt); }
  void EnableMusic() { SetSwitches(std::nullopt, true); }
  void DisableMusic() { SetSwitches(std::nullopt, false); }

  // How many pickups the chain under way holds (0 before the first).
  int moneyChain() const { return money_chain_; }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void SetSwitches(std::optional<bool> sound, std::optional<bool> music);
  void ApplySwitches(const SaveData& save);
  void MoneyCollected();

  std::vector<Connection> subscriptions_;
  int money_chain_ = 0;
  double last_money_ = -1e9;        // game time of the last pickup
  double last_money_sound_ = -1e9;  // game time of the last pickup heard
};

class PlayerHurtSound : public Behaviour {
 public:
  Ref<Health> _health;
  Ref<SoundSource> _hurtSound;

  template <class F>
  static void Describe(F& f) {
    f.Field("_health", &PlayerHurtSound::_health);
    f.Field("_hurtSound", &PlayerHurtSound::_hurtSound);
  }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  Connection changed_;
  float last_hp_ = 0;
};

class ConeAlarmSound : public Behaviour {
 public:
  Ref<FieldOfView> _fov;
  Ref<SoundSource> _alarmSound;
  float _minInterval = 1;  // seconds of game time

  template <class F>
  static void Describe(F& f) {
    f.Field("_fov", &ConeAlarmSound::_fov);
    f.Field("_alarmSound", &ConeAlarmSound::_alarmSound);
    f.Field(Within("_minInterval", 0, 3600), &ConeAlarmSound::_minInterval);
  }

  void OnActivate() override;
  void OnFrame() override;

 private:
  bool seeing_ = false;
  double last_alarm_ = -1e9;
};

}  // namespace rd

#pragma once
// Tuning values of the game and one flag the game flow flips while it runs. One shared asset;
// changes made while playing last until the application quits. Durations are seconds.

#include "platform/core/asset.h"
#include "platform/core/describe.h"

namespace rd {

class GameSettings : public Asset {
 public:
  float DamageForce = 20;            // explosion force into a killed character's limp body
  float Speed = 5;                   // units per second of the keyboard movement test tool
  float TakeDamageDelay = 0.5f;      // a character takes a new hit only after this long
  bool startWithDash = false;        // play begins with a dash at the nearest target
  float delayBeforeWin = 0.5f;       // real time from the last sector's completion to Win
  float delayBeforeLose = 0.5f;      // real time from the player's death to Lose
  bool loadSettingsOnStart = false;  // read by nothing; kept for the asset files

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("DamageForce", 0, 1e6), &GameSettings::DamageForce);
    f.Field(Within("Speed", 0, 1000), &GameSettings::Speed);
    f.Field(Within("TakeDamageDelay", 0, 60), &GameSettings::TakeDamageDelay);
    f.Field("startWithDash", &GameSettings::startWithDash);
    f.Field(Within("delayBeforeWin", 0, 3600), &GameSettings::delayBeforeWin);
    f.Field(Within("delayBeforeLose", 0, 3600), &GameSettings::delayBeforeLose);
    f.Field("loadSettingsOnStart", &GameSettings::loadSettingsOnStart);
  }

  // Called by the game controller when the application quits.
  void OnApplicationExit() { startWithDash = true; }
};

}  // namespace rd

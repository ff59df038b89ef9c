#pragma once
// A sound the object makes: Play() starts `clip` once at `volume`, with a pitch drawn from
// pitchMin..pitchMax each time (a little variation keeps repeated hits from sounding
// mechanical). Several plays overlap. playOnAwake plays it each time it is activated.
// duckMusic > 0 marks a jingle: the music steps back under it for that many seconds.

#include <string>

#include "platform/core/component.h"

namespace rd {

class SoundSource final : public Behaviour {
 public:
  std::string clip;  // content/audio/<clip>.wav, e.g. "hit"
  float volume = 1;
  float pitchMin = 1;
  float pitchMax = 1;
  bool playOnAwake = false;
  float duckMusic = 0;  // seconds of real time

  // Plays even while the behaviour is disabled or inactive, as a one-shot would: a
  // character that dies and is switched off on the same line still sounds.
  void Play();
  // The same, with the drawn pitch scaled by `pitchScale` (a rising chain of pickups).
  void PlayPitched(float pitchScale);

  void OnActivate() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("clip", &SoundSource::clip);
    f.Field("volume", &SoundSource::volume);
    f.Field("pitchMin", &SoundSource::pitchMin);
    f.Field("pitchMax", &SoundSource::pitchMax);
    f.Field("playOnAwake", &SoundSource::playOnAwake);
    f.Field("duckMusic", &SoundSource::duckMusic);
    f.Op("Play", &SoundSource::Play);
  }
};

}  // namespace rd

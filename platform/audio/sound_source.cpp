/*
 * Turns the component's settings and the object's position into a sound request for the audio
 * service. Activation and Play() both end in PlayPitched, which also ducks the music when
 * duckMusic is positive.
 */
#include "platform/audio/sound_source.h"

#include "platform/audio/audio.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace rd {

void SoundSource::Play() { PlayPitched(1); }

void SoundSource::PlayPitched(float pitchScale) {
  Audio& audio = world().Service<Audio>();
  SoundRequest r;
  r.clip = clip;
  r.volume = volume;
  // The scale applies after the draw, so the result may lie outside pitchMin..pitchMax.
  r.pitch = audio.PickPitch(pitchMin, pitchMax) * pitchScale;
  r.position = transform().position();
  audio.Play(std::move(r));
  if (duckMusic > 0) audio.DuckMusic(duckMusic);
}

void SoundSource::OnActivate() {
  if (playOnAwake) Play();
}

}  // namespace rd

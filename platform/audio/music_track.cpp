/*
 * Plays the component's clip as music through the audio service on each activation.
 */
#include "platform/audio/music_track.h"

#include "platform/audio/audio.h"
#include "platform/core/world.h"

namespace rd {

void MusicTrack::OnActivate() { world().Service<Audio>().PlayMusic(clip, volume); }

}  // namespace rd

/*
 * Adds SoundSource and MusicTrack to the given type registry, each under its own class name.
 */
#include "platform/audio/audio_types.h"

#include "platform/audio/music_track.h"
#include "platform/audio/sound_source.h"
#include "platform/core/registry.h"

namespace rd {

void RegisterAudioTypes(TypeRegistry& registry) {
  registry.Register<SoundSource>("SoundSource");
  registry.Register<MusicTrack>("MusicTrack");
}

}  // namespace rd

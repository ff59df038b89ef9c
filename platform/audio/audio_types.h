#pragma once
// Scene types of the audio module: SoundSource, MusicTrack.

namespace rd {

class TypeRegistry;
void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace rd

#pragma once
// Sound clips the content names but does not hold: every SoundSource and MusicTrack "clip" (in a component or
// an override) of the scenes of the build list and of every template file, checked against
// audio/<clip>.wav in the content folder. The window plays a missing clip as silence, so
// only a check finds it.

#include <string>
#include <vector>

namespace rd {
class Content;
}

namespace rd::app {

// One line per missing clip, in file order: "templates/crate.json: at
// /object/children/3/components/0/fields/clip: no sound clip "break" (audio/break.wav)".
// A file that does not read or parse throws ContentError (a scene load reports it first).
std::vector<std::string> MissingSoundClips(Content& content);

}  // namespace rd::app

#pragma once
// The music of a screen: each time its object becomes active, `clip` becomes the loop the
// game plays (content/audio/<clip>.wav), faded over from the one before. Nothing happens when
// it is switched off: the next screen's track takes over, and a screen without one keeps the
// music it found (the result panels duck it under their jingles instead).

#include <string>

#include "platform/core/component.h"

namespace rd {

class MusicTrack final : public Behaviour {
 public:
  std::string clip;
  float volume = 1;

  void OnActivate() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("clip", &MusicTrack::clip);
    f.Field("volume", &MusicTrack::volume);
  }
};

}  // namespace rd

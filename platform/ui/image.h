#pragma once
// A sprite drawn over its rect. An empty sprite name draws the plain colour.

#include <string>

#include "platform/ui/graphic.h"

namespace rd {

class Image final : public Graphic {
 public:
  std::string sprite;  // asset name of the sprite

  template <class F>
  static void Describe(F& f) {
    Graphic::Describe(f);
    f.Field("sprite", &Image::sprite);
  }
};

}  // namespace rd

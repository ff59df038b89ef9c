#pragma once
// A texture (or, with none, the plain colour) stretched over its rect; a full-screen fade
// is a raw image without texture whose colour is tweened.

#include <string>

#include "platform/ui/graphic.h"

namespace rd {

class RawImage final : public Graphic {
 public:
  std::string texture;  // asset name of the texture

  template <class F>
  static void Describe(F& f) {
    Graphic::Describe(f);
    f.Field("texture", &RawImage::texture);
  }
};

}  // namespace rd

#pragma once
// A PNG written by the front end, read back for checks of its pixels (SDL2_image).

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/core/math.h"

namespace rd::app::test {

struct Pixel {
  int r = 0, g = 0, b = 0;
  int Distance(Color c) const {
    return std::max({std::abs(r - static_cast<int>(std::lround(c.r * 255))), std::abs(g - static_cast<int>(std::lround(c.g * 255))),
                     std::abs(b - static_cast<int>(std::lround(c.b * 255)))});
  }
  // Angle in degrees between this pixel's colour and `c` as RGB directions: lighting and
  // shadow scale a colour, they do not turn it.
  float HueAngle(Color c) const {
    glm::vec3 p(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)), q(c.r, c.g, c.b);
    if (glm::length(p) < 1 || glm::length(q) < 1e-3f) return 180;
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(p), glm::normalize(q)), -1.0f, 1.0f)));
  }
};

class Png {
 public:
  explicit Png(const std::string& path) {
    if (SDL_Surface* s = IMG_Load(path.c_str())) {
      surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(s);
    }
  }
  ~Png() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  // x, y from the top-left, clamped to the picture.
  Pixel At(int x, int y) const {
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

}  // namespace rd::app::test

/*
 * Wraps the caller's pixels in an SDL surface and has SDL2_image write them out as a PNG.
 */
#include "platform/window/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

namespace rd {

bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
  // A 2 by 3 picture needs 24 bytes; a longer buffer passes and its tail is ignored.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    if (error) *error = "no picture to save";
    return false;
  }
  // The surface borrows the vector's memory, so freeing it leaves the pixels alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok && error) *error = IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace rd

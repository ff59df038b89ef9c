#pragma once
// Glyphs rasterised once by SDL2_ttf into one single-channel texture, per pixel size, and
// laid out from their cached metrics afterwards: text is never re-rendered per frame. A
// glyph is rasterised the first time a string needs it at that size. When the texture is
// full it is cleared and refilled from the glyphs of the next frames (a rare hitch, never
// a failure).

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl/gl_util.h"

namespace rd::gl {

struct Glyph {
  Vec2 uvMin{0}, uvMax{0};
  int width = 0, height = 0;  // pixels of the bitmap; its top is at the line's top
  int advance = 0;
};

class GlyphAtlas {
 public:
  static constexpr int kSize = 1024;
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  bool Init(Counters& c, std::string* error);
  void Release();
  GLuint texture() const { return texture_; }

  // Null when the font cannot be opened at that size (then nothing is drawn).
  const Glyph* Find(uint32_t codepoint, int pixelSize);
  int LineHeight(int pixelSize);
  // Width in pixels of one line of UTF-8 text.
  int Measure(std::string_view utf8, int pixelSize);
  uint64_t rasterised() const { return rasterised_; }

 private:
  TTF_Font* Font(int pixelSize);
  bool Place(int w, int h, int& x, int& y);

  std::string fontPath_;
  GLuint texture_ = 0;
  std::map<int, TTF_Font*> fonts_;
  std::unordered_map<uint64_t, Glyph> glyphs_;  // key: size << 32 | codepoint
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  uint64_t rasterised_ = 0;
  std::vector<uint8_t> scratch_;
  bool ttfStarted_ = false;
};

// Decodes one UTF-8 sequence at `i` and advances it; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace rd::gl

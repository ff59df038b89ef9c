/*
 * Rasterises glyphs on demand with SDL_ttf and packs their coverage into one single-channel
 * texture. Measure decodes text with NextCodepoint and looks each code point up through Find,
 * which on a miss opens the font, reserves room with Place and uploads the pixels. Init must
 * succeed first, and a GL context must be current even for measuring, because a lookup may write
 * to the texture.
 */
#include "platform/render/gl/glyph_atlas.h"

#include <algorithm>
#include <filesystem>

namespace rd::gl {

// Decodes one UTF-8 sequence and moves i past it; i must be below s.size() on entry. Malformed
// input yields U+FFFD and still consumes at least the lead byte, so a loop over the string ends.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = byte(i++);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) > s.size()) return 0xFFFD;
  // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F,
  // giving 2, then 0x82, then 0x20AC.
  uint32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    uint8_t c = byte(i);
    // The offending byte is not consumed, so the next call reads it as a possible start of its
    // own.
    if ((c & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}

bool GlyphAtlas::Init(Counters& c, std::string* error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
    return false;
  }
  ttfStarted_ = true;
  std::error_code ec;
  fontPath_ = std::filesystem::exists(kDefaultFont, ec) ? kDefaultFont : kFallbackFont;
  if (!std::filesystem::exists(fontPath_, ec)) {
    if (error) *error = "no font at " + fontPath_ + " (package fonts-dejavu-core)";
    return false;
  }
  texture_ = NewTexture(c);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Zeros make every texel empty until a glyph is written there.
  scratch_.assign(static_cast<size_t>(kSize) * kSize, 0);
  // Rows hold one byte per pixel, and the default alignment of 4 would misread widths that are not
  // multiples of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, scratch_.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  scratch_.clear();
  scratch_.shrink_to_fit();
  return true;
}

void GlyphAtlas::Release() {
  // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
  glyphs_.clear();
  glDeleteTextures(1, &texture_);
  texture_ = 0;
  if (ttfStarted_) TTF_Quit();
  ttfStarted_ = false;
}

TTF_Font* GlyphAtlas::Font(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, 400);
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), pixelSize);
  fonts_[pixelSize] = f;  // null is remembered too: no retry every frame
  return f;
}

int GlyphAtlas::LineHeight(int pixelSize) {
  TTF_Font* f = Font(pixelSize);
  return f ? TTF_FontHeight(f) : 0;
}

// Packs left to right on shelves as tall as their tallest glyph, with a one-texel gap so linear
// filtering does not pick up a neighbour. After a 10x12 and an 8x15 glyph on the first shelf, the
// second glyph sits at x = 11 and the next shelf starts at y = 16.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
  if (w > kSize || h > kSize) return false;
  if (shelfX_ + w > kSize) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h > kSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

const Glyph* GlyphAtlas::Find(uint32_t cp, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, 400);
  // Size in the high half, code point in the low: size 16 and 'A' (65) give 0x1000000041. Clamping
  // first lets out-of-range sizes share the entries of the limit.
  uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | cp;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  TTF_Font* font = Font(pixelSize);
  if (!font) return nullptr;
  Glyph g;
  int minx, maxx, miny, maxy, advance;
  if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) advance = 0;
  g.advance = advance;
  SDL_Color white{255, 255, 255, 255};
  // A space has an advance but no pixels, so it takes no room in the atlas.
  SDL_Surface* s = cp == ' ' ? nullptr : TTF_RenderGlyph32_Blended(font, cp, white);
  if (s) {
    // RGBA32 fixes the byte order on any endianness, which puts alpha at byte 3 of each pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (rgba) {
      int x = 0, y = 0;
      if (!Place(rgba->w, rgba->h, x, y)) {
        // Full: start over. Glyphs already handed out this frame keep valid metrics; their
        // pixels are redrawn as the following frames ask for them again.
        glyphs_.clear();
        shelfX_ = shelfY_ = shelfH_ = 0;
        // The gaps between glyphs are never written by uploads, so old pixels would linger there
        // without this clear.
        std::vector<uint8_t> zero(static_cast<size_t>(kSize) * kSize, 0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, zero.data());
        Place(rgba->w, rgba->h, x, y);
      }
      // The surface's rows are padded (pitch); take the alpha of each pixel row by row.
      scratch_.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h));
      SDL_LockSurface(rgba);
      for (int row = 0; row < rgba->h; ++row) {
        const auto* src = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(row) * rgba->pitch;
        for (int col = 0; col < rgba->w; ++col) scratch_[static_cast<size_t>(row * rgba->w + col)] = src[col * 4 + 3];
      }
      SDL_UnlockSurface(rgba);
      glBindTexture(GL_TEXTURE_2D, texture_);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // scratch_ is tightly packed, so a row length left set by other code would skew the glyph.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, rgba->w, rgba->h, GL_RED, GL_UNSIGNED_BYTE, scratch_.data());
      g.width = rgba->w;
      g.height = rgba->h;
      g.uvMin = Vec2(static_cast<float>(x), static_cast<float>(y)) / static_cast<float>(kSize);
      g.uvMax = Vec2(static_cast<float>(x + rgba->w), static_cast<float>(y + rgba->h)) / static_cast<float>(kSize);
      SDL_FreeSurface(rgba);
      ++rasterised_;
    }
  }
  // Glyphs that could not be rendered are cached as well, so they are not tried again on each
  // lookup.
  return &glyphs_.emplace(key, g).first->second;
}

// Sums the advances without kerning or line breaks; when the font cannot be opened the width is 0.
int GlyphAtlas::Measure(std::string_view s, int pixelSize) {
  int w = 0;
  for (size_t i = 0; i < s.size();) {
    const Glyph* g = Find(NextCodepoint(s, i), pixelSize);
    if (g) w += g->advance;
  }
  return w;
}

}  // namespace rd::gl

/*
 * Turns level surveys into top-down pictures and saves them as PNG files. MapCommand loads the
 * content folder's surveys, settles which scenes to draw, and passes each one through DrawMap and
 * SavePng. DrawMap first gathers world bounds, which fix the scale and origin kept in Picture, and
 * only then paints, because every mark is placed through that mapping. Canvas does the painting,
 * and later marks cover earlier ones, so the order of the loops in DrawMap decides what stays
 * visible.
 */
#include "app/tools/map.h"

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "app/launcher.h"
#include "app/tools/lint.h"
#include "app/tools/tools.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/gl/glyph_atlas.h"
#include "platform/scene/content.h"
#include "platform/window/screenshot.h"

namespace rd::app::tools {
namespace {

namespace fs = std::filesystem;

constexpr float kPi = 3.14159265358979f;
constexpr float kPad = 2;           // world units around what the level holds
constexpr float kBodyRadius = 0.6f;  // of an enemy's dot
// Must hold the title and every legend entry. With a 20 pixel font the title starts at y 10, the
// entries at 55, and 13 rows of 30 end at 445, inside 24 * 20 = 480. Raise it when adding more
// than one entry.
constexpr int kLegendRows = 24;  // font heights the legend takes

// Draws shapes into a Picture it does not own, so the Picture must outlive it and have its buffer
// sized before the first call. Every shape ends in Blend, which does the clipping, so callers may
// pass coordinates outside the picture.
class Canvas {
 public:
  explicit Canvas(Picture& p) : p_(p) {}

  // Mixes c over the pixel by a and leaves the pixel opaque. The fraction is cut off: red 255 at
  // 0.45 over 150 gives 197.25, stored as 197. The range test has to come before the index is
  // formed.
  void Blend(int x, int y, Rgb c, float a = 1) {
    if (x < 0 || y < 0 || x >= p_.width || y >= p_.height || a <= 0) return;
    uint8_t* d = &p_.rgba[(static_cast<size_t>(y) * p_.width + x) * 4];
    a = std::min(a, 1.0f);
    d[0] = static_cast<uint8_t>(d[0] + (c.r - d[0]) * a);
    d[1] = static_cast<uint8_t>(d[1] + (c.g - d[1]) * a);
    d[2] = static_cast<uint8_t>(d[2] + (c.b - d[2]) * a);
    d[3] = 255;
  }

  // The right and bottom edges are excluded, so a rectangle with x1 <= x0 or y1 <= y0 paints
  // nothing.
  void Rect(int x0, int y0, int x1, int y1, Rgb c, float a = 1) {
    for (int y = std::max(0, y0); y < std::min(p_.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(p_.width, x1); ++x) Blend(x, y, c, a);
  }

  // A convex polygon in pixels, any winding.
  void Polygon(const std::vector<Vec2>& pts, Rgb c, float a = 1) {
    // Footprint can return two points for a box whose corners fall on one line; such a shape has
    // no area to fill.
    if (pts.size() < 3) return;
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const Vec2& q : pts) {
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(p_.height - 1, static_cast<int>(y1)); ++y)
      for (int x = std::max(0, static_cast<int>(x0)); x <= std::min(p_.width - 1, static_cast<int>(x1)); ++x) {
        const Vec2 m{x + 0.5f, y + 0.5f};
        // The pixel's centre is inside when it never lies on both sides of the edges, which is why
        // the winding does not matter. A cross product of zero sets neither flag, so centres
        // exactly on an edge are painted and repeated points do no harm.
        bool pos = false, neg = false;
        for (size_t i = 0; i < pts.size(); ++i) {
          const Vec2 e = pts[(i + 1) % pts.size()] - pts[i], v = m - pts[i];
          const float cross = e.x * v.y - e.y * v.x;
          pos |= cross > 0;
          neg |= cross < 0;
        }
        if (!(pos && neg)) Blend(x, y, c, a);
      }
  }

  // Paints the pixels whose centres lie within r. The loops run over the whole square around the
  // disc, even where it leaves the picture.
  void Disc(Vec2 at, float r, Rgb c, float a = 1) {
    for (int y = static_cast<int>(at.y - r - 1); y <= static_cast<int>(at.y + r + 1); ++y)
      for (int x = static_cast<int>(at.x - r - 1); x <= static_cast<int>(at.x + r + 1); ++x) {
        const float d = glm::length(Vec2(x + 0.5f, y + 0.5f) - at);
        if (d <= r) Blend(x, y, c, a);
      }
  }

  // The band is centred on r, reaching half of width inwards and half outwards.
  void Ring(Vec2 at, float r, float width, Rgb c, float a = 1) {
    for (int y = static_cast<int>(at.y - r - width); y <= static_cast<int>(at.y + r + width); ++y)
      for (int x = static_cast<int>(at.x - r - width); x <= static_cast<int>(at.x + r + width); ++x) {
        const float d = glm::length(Vec2(x + 0.5f, y + 0.5f) - at);
        if (std::fabs(d - r) <= width * 0.5f) Blend(x, y, c, a);
      }
  }

  // Stamps discs about one pixel apart. At least one step is taken, so a line of zero length does
  // not divide by zero. Neighbouring discs overlap, so an alpha below 1 builds up: two stamps at
  // 0.5 cover a pixel to 0.75.
  void Line(Vec2 a, Vec2 b, float width, Rgb c, float alpha = 1) {
    const Vec2 d = b - a;
    const float len = glm::length(d);
    const int steps = std::max(1, static_cast<int>(len));
    for (int i = 0; i <= steps; ++i) Disc(a + d * (static_cast<float>(i) / steps), width * 0.5f, c, alpha);
  }

  // Text with its top left at (x, y); returns its size. Nothing without a font.
  Vec2 Text(TTF_Font* font, const std::string& text, int x, int y, Rgb c) {
    if (!font || text.empty()) return Vec2(0);
    // The glyphs are rendered white because only their alpha is used, as coverage for c.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return Vec2(0);
    // RGBA32 fixes the byte order in memory, so byte 3 of a pixel is its alpha on any platform.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return Vec2(0);
    for (int j = 0; j < rgba->h; ++j) {
      // Rows are stepped by pitch, not by width * 4, since SDL may pad them.
      const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(j) * rgba->pitch;
      for (int i = 0; i < rgba->w; ++i) Blend(x + i, y + j, c, row[i * 4 + 3] / 255.0f);
    }
    const Vec2 size(rgba->w, rgba->h);
    SDL_FreeSurface(rgba);
    return size;
  }

 private:
  Picture& p_;
};

// The box's outline seen from above: the hull of its corners on the ground.
std::vector<Vec2> Footprint(const Picture& p, const Box& b) {
  std::vector<Vec2> pts;
  // The three low bits of i pick the sign along each axis: i = 5 takes plus on axis 0, minus on
  // axis 1 and plus on axis 2.
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner = b.center + b.axis[0] * b.half[0] * ((i & 1) ? 1.0f : -1.0f) +
                        b.axis[1] * b.half[1] * ((i & 2) ? 1.0f : -1.0f) + b.axis[2] * b.half[2] * ((i & 4) ? 1.0f : -1.0f);
    // The mapping of Picture::px and py without the rounding. Z is subtracted from maxZ because
    // picture rows grow downwards while +z points up.
    pts.emplace_back((corner.x - p.minX) * p.scale, (p.maxZ - corner.z) * p.scale);
  }
  // Monotone chain hull.
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Sixteen is room enough: the first pass stores at most 8 points and the second adds at most 7.
  std::vector<Vec2> hull(16);
  size_t k = 0;
  const auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  // Builds one side of the hull from left to right. Popping on zero as well as on a negative turn
  // drops duplicates and points along an edge; an upright box needs this, as its top and bottom
  // corners coincide from above.
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // Walks back from the second last point to the first for the other side. t keeps this pass from
  // popping points of the finished side.
  for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The walk back ends on the starting point, so the last entry repeats the first and is dropped.
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

// Extent on the ground plane; height is ignored. It starts inside out, so the first Add sets both
// ends, and until then empty() is true.
struct Bounds {
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  void Add(const Vec3& p, float r = 0) {
    minX = std::min(minX, p.x - r), maxX = std::max(maxX, p.x + r);
    minZ = std::min(minZ, p.z - r), maxZ = std::max(maxZ, p.z + r);
  }
  bool empty() const { return minX > maxX; }
};

// Initialises SDL_ttf on first use, then tries the default font and the fallback. The result may
// be null; otherwise the caller closes it.
TTF_Font* OpenFont(int pixels) {
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  TTF_Font* f = TTF_OpenFont(gl::GlyphAtlas::kDefaultFont, pixels);
  return f ? f : TTF_OpenFont(gl::GlyphAtlas::kFallbackFont, pixels);
}

}  // namespace

// A kind not named here gets the general enemy colour.
Rgb EnemyColor(const std::string& kind) {
  if (kind == "patrol") return colors::kPatrol;
  if (kind == "turner") return colors::kTurner;
  if (kind == "chaser") return colors::kChaser;
  return colors::kEnemy;
}

// Reads a pixel without its alpha; a position outside the picture gives black.
Rgb Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint8_t* d = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {d[0], d[1], d[2]};
}

// Size covers the map alone: the legend widens the picture, and may also make it taller than the
// map. The survey's props are read as live objects, so whatever owns them must still exist.
Picture DrawMap(const LevelSurvey& s, int size) {
  Bounds bounds;
  // Walls do not widen the bounds, so one standing beyond everything counted here can be cut off.
  for (const Solid& solid : s.solids)
    if (solid.ground) {
      // A turned box reaches as far along X and Z as its half sizes projected on them: half sizes
      // of 10 by 2 turned by 90 degrees reach 2 in X and 10 in Z. Adding the centre minus and plus
      // that reach covers the box. Axis 1 is left out, which loses nothing while it is vertical.
      bounds.Add(solid.box.center - Vec3(std::fabs(solid.box.half.x * solid.box.axis[0].x) + std::fabs(solid.box.half.z * solid.box.axis[2].x), 0,
                                         std::fabs(solid.box.half.x * solid.box.axis[0].z) + std::fabs(solid.box.half.z * solid.box.axis[2].z)));
      bounds.Add(solid.box.center + Vec3(std::fabs(solid.box.half.x * solid.box.axis[0].x) + std::fabs(solid.box.half.z * solid.box.axis[2].x), 0,
                                         std::fabs(solid.box.half.x * solid.box.axis[0].z) + std::fabs(solid.box.half.z * solid.box.axis[2].z)));
    }
  for (const Sector& sector : s.sectors) {
    // These margins leave room for the marks drawn later: a start disc of radius 0.8 and an exit
    // bar reaching 2 to each side.
    if (sector.hasStart) bounds.Add(sector.start, 1);
    if (sector.hasExit) bounds.Add(sector.exit, 2.5f);
  }
  for (const Target& t : s.targets) bounds.Add(t.position, 1);
  // Only the eye counts, not the radius, so a long fan may run past the edge of the map.
  for (const Cone& c : s.cones) bounds.Add(c.eye, 1);
  for (const Trap& t : s.traps) {
    for (const Box& b : t.rest) bounds.Add(b.center, 1);
    if (t.moves) bounds.Add(t.pathTo, 1);
  }
  for (const DashStep& d : s.chain) bounds.Add(d.to);
  // With nothing to show, a 10 by 10 area around the origin stands in, since the inverted limits
  // would give a negative span.
  if (bounds.empty()) bounds.Add(Vec3(0), 5);
  // The padding also keeps each span at 4 or more, even around a single point, so the scale below
  // never divides by zero.
  bounds.minX -= kPad, bounds.maxX += kPad, bounds.minZ -= kPad, bounds.maxZ += kPad;

  Picture p;
  const float spanX = bounds.maxX - bounds.minX, spanZ = bounds.maxZ - bounds.minZ;
  // The longer side gets the requested pixels. A span of 32 by 64 at size 1024 gives scale 16 and
  // a map of 512 by 1024; the font is then 21 pixels, the legend 252 and the whole picture 764 by
  // 1024.
  p.scale = static_cast<float>(size) / std::max(spanX, spanZ);
  p.minX = bounds.minX;
  p.maxZ = bounds.maxZ;
  p.mapWidth = std::max(1, static_cast<int>(std::ceil(spanX * p.scale)));
  const int mapHeight = std::max(1, static_cast<int>(std::ceil(spanZ * p.scale)));
  // Follows the picture's size between limits: 10 pixels for sizes below 528, 28 from 1344 up.
  const int fontPx = std::clamp(size / 48, 10, 28);
  const int legendWidth = fontPx * 12;
  p.width = p.mapWidth + legendWidth;
  // A map shorter than the legend leaves background below it.
  p.height = std::max(mapHeight, fontPx * kLegendRows);
  p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
  Canvas c(p);
  c.Rect(0, 0, p.width, p.height, colors::kVoid);
  // Without a font the drawing goes on: Text paints nothing and returns a zero size, and p.text
  // records it.
  TTF_Font* font = OpenFont(fontPx);
  p.text = font != nullptr;

  const auto at = [&](const Vec3& v) { return Vec2((v.x - p.minX) * p.scale, (p.maxZ - v.z) * p.scale); };
  const float unit = p.scale;

  // Ground goes down in a pass of its own, so a wall is not hidden by ground that comes later in
  // the list.
  for (const Solid& solid : s.solids)
    if (solid.ground) c.Polygon(Footprint(p, solid.box), colors::kGround);
  for (const Solid& solid : s.solids)
    if (!solid.ground) c.Polygon(Footprint(p, solid.box), colors::kWall);

  // Sectors: the box around what each holds.
  for (size_t i = 0; i < s.sectors.size(); ++i) {
    const Sector& sector = s.sectors[i];
    Bounds b;
    if (sector.hasStart) b.Add(sector.start, 1.2f);
    if (sector.hasExit) b.Add(sector.exit, 2.6f);  // the exit's gate is 4 wide
    for (int t : sector.targets) b.Add(s.targets[static_cast<size_t>(t)].position, 1.2f);
    // A sector holding nothing gets no outline or label, but the others keep their numbers, which
    // come from the index.
    if (b.empty()) continue;
    // The top left corner takes maxZ, because larger z lies higher on the picture.
    const Vec2 tl = at(Vec3(b.minX, 0, b.maxZ)), br = at(Vec3(b.maxX, 0, b.minZ));
    // At 1.5 pixels a disc's radius is 0.75, more than the 0.71 a point can be from the nearest
    // pixel centre, so the line has no gaps on a small map.
    const float w = std::max(1.5f, unit * 0.12f);
    c.Line(tl, Vec2(br.x, tl.y), w, colors::kSector, 0.8f);
    c.Line(Vec2(br.x, tl.y), br, w, colors::kSector, 0.8f);
    c.Line(br, Vec2(tl.x, br.y), w, colors::kSector, 0.8f);
    c.Line(Vec2(tl.x, br.y), tl, w, colors::kSector, 0.8f);
    Picture::Label label{static_cast<int>(i) + 1, static_cast<int>(tl.x) + 3, static_cast<int>(tl.y) + 3, 0, 0};
    // The size of the drawn number becomes the label's box; without a font it stays zero.
    const Vec2 size2 = c.Text(font, std::to_string(i + 1), label.x, label.y, colors::kSector);
    label.w = static_cast<int>(size2.x);
    label.h = static_cast<int>(size2.y);
    p.sectorLabels.push_back(label);
  }

  // Cones under everything that stands in them.
  for (const Cone& cone : s.cones) {
    std::vector<Vec2> fan{at(cone.eye)};
    // One slice for about every 4 degrees, and at least two: an angle of 90 gives 22 slices.
    const int steps = std::max(2, static_cast<int>(cone.angle / 4));
    for (int k = 0; k <= steps; ++k) {
      // Sweeps from half the angle before the rest direction to half after it. With yaw 0 the sine
      // and cosine point along +z, which is up on the picture.
      const float yaw = (cone.restYaw - cone.angle * 0.5f + cone.angle * k / steps) * kPi / 180;
      fan.push_back(at(cone.eye + Vec3(std::sin(yaw), 0, std::cos(yaw)) * cone.radius));
    }
    // A fan wider than a half turn is not convex: draw it as slices.
    for (size_t k = 1; k + 1 < fan.size(); ++k) c.Polygon({fan[0], fan[k], fan[k + 1]}, colors::kCone, 0.45f);
    c.Disc(at(cone.eye), unit * 0.35f, colors::kCone);
  }

  for (const Trap& trap : s.traps) {
    // A moving trap shows its path as a line with a square at each end, under the boxes of its
    // rest position.
    if (trap.moves) {
      c.Line(at(trap.pathFrom), at(trap.pathTo), std::max(1.5f, unit * 0.1f), colors::kTrap, 0.7f);
      c.Rect(static_cast<int>(at(trap.pathFrom).x - unit * 0.25f), static_cast<int>(at(trap.pathFrom).y - unit * 0.25f),
             static_cast<int>(at(trap.pathFrom).x + unit * 0.25f), static_cast<int>(at(trap.pathFrom).y + unit * 0.25f),
             colors::kTrap);
      c.Rect(static_cast<int>(at(trap.pathTo).x - unit * 0.25f), static_cast<int>(at(trap.pathTo).y - unit * 0.25f),
             static_cast<int>(at(trap.pathTo).x + unit * 0.25f), static_cast<int>(at(trap.pathTo).y + unit * 0.25f),
             colors::kTrap);
    }
    // Blinking traps are drawn half transparent to tell them from those that stay.
    for (const Box& b : trap.rest) c.Polygon(Footprint(p, b), colors::kTrap, trap.blinks ? 0.55f : 1.0f);
  }

  for (const Sector& sector : s.sectors) {
    if (sector.hasStart) c.Disc(at(sector.start), unit * 0.8f, colors::kStart);
    if (sector.hasExit) {
      const Vec2 e = at(sector.exit);
      c.Rect(static_cast<int>(e.x - unit * 2), static_cast<int>(e.y - unit * 0.3f), static_cast<int>(e.x + unit * 2),
             static_cast<int>(e.y + unit * 0.3f), colors::kExit);
    }
  }

  for (const Enemy& e : s.enemies) {
    const Rgb col = EnemyColor(e.kind);
    // Only a route of exactly two points is drawn as a patrol line.
    if (e.route.size() == 2) c.Line(at(e.route[0]), at(e.route[1]), std::max(1.5f, unit * 0.12f), col, 0.8f);
    for (const Vec3& look : e.lookAt) {
      c.Line(at(e.position), at(look), std::max(1.0f, unit * 0.06f), col, 0.5f);
      c.Ring(at(look), unit * 0.25f, std::max(1.0f, unit * 0.08f), col);
    }
    if (e.aggroRadius > 0) c.Ring(at(e.position), e.aggroRadius * unit, std::max(1.0f, unit * 0.08f), col, 0.8f);
  }
  // Props that break but need not die for the sector (not targets): an outline.
  for (const SceneObject* prop : s.props)
    if (std::none_of(s.targets.begin(), s.targets.end(), [&](const Target& t) { return t.object == prop; })) {
      // Reads the position from the scene object itself rather than from the survey, so the loaded
      // scene must still be alive here.
      const Vec2 q = at(prop->transform().position());
      const float h = unit * 0.6f, w = std::max(1.5f, unit * 0.12f);
      c.Line(q + Vec2(-h, -h), q + Vec2(h, -h), w, colors::kProp);
      c.Line(q + Vec2(h, -h), q + Vec2(h, h), w, colors::kProp);
      c.Line(q + Vec2(h, h), q + Vec2(-h, h), w, colors::kProp);
      c.Line(q + Vec2(-h, h), q + Vec2(-h, -h), w, colors::kProp);
    }
  for (const Target& t : s.targets)
    if (!t.enemy) {
      // Breakable targets are filled squares of the same size and colour as the outlines above, so
      // the fill alone marks what must be destroyed. Enemy targets are skipped, as they get a dot
      // of their own.
      const Vec2 q = at(t.position);
      c.Rect(static_cast<int>(q.x - unit * 0.6f), static_cast<int>(q.y - unit * 0.6f), static_cast<int>(q.x + unit * 0.6f),
             static_cast<int>(q.y + unit * 0.6f), colors::kProp);
    }
  // The dots come in a second pass so that no enemy's route, look-at line or aggro ring covers
  // another's body.
  for (const Enemy& e : s.enemies) c.Disc(at(e.position), unit * kBodyRadius, EnemyColor(e.kind));

  // The chain last: it crosses everything it passes.
  for (const DashStep& d : s.chain) {
    c.Line(at(d.from), at(d.to), std::max(1.5f, unit * 0.1f), colors::kDash, 0.9f);
    c.Disc(at(d.to), std::max(2.0f, unit * 0.18f), colors::kDash);
  }

  // The legend.
  const int lx = p.mapWidth + fontPx / 2, row = fontPx * 3 / 2;
  int ly = fontPx / 2;
  // Painted opaque after the map, which hides whatever ran past mapWidth, such as a wide cone or
  // aggro ring.
  c.Rect(p.mapWidth, 0, p.width, p.height, Rgb{20, 20, 24});
  c.Text(font, s.name, lx, ly, colors::kSector);
  ly += row * 3 / 2;
  struct Entry {
    Rgb color;
    const char* text;
  };
  const Entry entries[] = {{colors::kGround, "ground"},         {colors::kWall, "wall"},
                           {colors::kSector, "sector (number)"}, {colors::kStart, "start point"},
                           {colors::kExit, "exit"},             {colors::kEnemy, "enemy"},
                           {colors::kPatrol, "patrol + route"}, {colors::kTurner, "turner + look-at"},
                           {colors::kChaser, "chaser + aggro"}, {colors::kProp, "breakable (prop)"},
                           {colors::kCone, "vision cone (rest)"}, {colors::kTrap, "trap + path"},
                           {colors::kDash, "dash chain"}};
  for (const Entry& e : entries) {
    // The swatches do not depend on the font, so without one the legend still shows its colours in
    // order.
    c.Rect(lx, ly + fontPx / 6, lx + fontPx, ly + fontPx * 7 / 6, e.color);
    c.Text(font, e.text, lx + fontPx * 3 / 2, ly, colors::kSector);
    ly += row;
  }
  if (font) TTF_CloseFont(font);
  return p;
}

// Problems with the arguments or the chosen level return before anything is drawn. Pictures are
// then written one at a time, each reported on out once it is saved.
int MapCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app{"ragdash map: a top-down picture of a level as a designer reads it", "ragdash map"};
  std::string level, file, outDir, content;
  int size = 1024;
  bool all = false;
  app.add_option("level", level, "Build index or scene name of the level");
  app.add_option("--out", file, "PNG to write (default: the scene file's name with .png, in the working folder)");
  app.add_option("--size", size, "Pixels of the map's longer side")->check(CLI::Range(64, 8192));
  app.add_flag("--all", all, "Draw every level scene of the build list (into --out-dir)");
  app.add_option("--out-dir", outDir, "With --all: the folder of the pictures, one per level scene file name");
  app.add_option("--content", content, "Content folder (default: the one the game finds)");
  app.footer("Exit codes: 0 drawn, 1 bad arguments, 2 the level or its content cannot be loaded, 4 a picture cannot be written.");
  if (const std::optional<int> code = ParseTool(app, argc, argv, out, err)) return *code;
  // True when both or neither are given: with --all and a level it compares true with true, with
  // nothing given false with false.
  if (all == !level.empty()) {
    std::fprintf(err, "ragdash map: give one LEVEL, or --all\n");
    return kUsage;
  }
  if (all && outDir.empty()) outDir = ".";
  const std::string folder = content.empty() ? DefaultContentFolder(argv[0]) : content;
  const std::unique_ptr<ContentSurvey> survey = SurveyContent(folder);
  std::vector<int> which;
  if (all) {
    for (size_t i = 0; i < survey->surveys.size(); ++i)
      if (survey->surveys[i].isLevel) which.push_back(static_cast<int>(i));
  } else {
    int index = -1;
    // The text counts as an index only if all of it parses. "3b" stops after the 3 and is looked
    // up as a name, which is why index is reset first. If several scenes share a name, the last
    // one wins.
    const auto r = std::from_chars(level.data(), level.data() + level.size(), index);
    if (r.ec != std::errc() || r.ptr != level.data() + level.size()) {
      index = -1;
      for (size_t i = 0; i < survey->surveys.size(); ++i)
        if (survey->surveys[i].name == level) index = static_cast<int>(i);
    }
    if (index < 0 || index >= static_cast<int>(survey->surveys.size())) {
      std::fprintf(err, "ragdash map: no scene \"%s\" in the build list\n", level.c_str());
      for (const std::string& e : survey->loadErrors) std::fprintf(err, "ragdash map: %s\n", e.c_str());
      return kContent;
    }
    // The index is valid but the scene did not load, so there is nothing to draw. A scene picked
    // this way need not be a level; only --all filters on isLevel.
    if (!survey->scenes[static_cast<size_t>(index)]) {
      for (const std::string& e : survey->loadErrors) std::fprintf(err, "ragdash map: %s\n", e.c_str());
      return kContent;
    }
    which.push_back(index);
  }
  if (all) {
    // Under --all a scene that fails to load is reported here without holding back the others; the
    // exit code at the end still shows it.
    for (const std::string& e : survey->loadErrors) std::fprintf(err, "ragdash map: %s\n", e.c_str());
    std::error_code ec;
    fs::create_directories(outDir, ec);
  }
  for (int index : which) {
    const LevelSurvey& s = survey->surveys[static_cast<size_t>(index)];
    const std::string stem = fs::path(s.file).stem().string() + ".png";
    // With --all the name given by --out is not used: each picture is named after its scene file.
    const std::string path = all ? (fs::path(outDir) / stem).string() : file.empty() ? stem : file;
    const Picture picture = DrawMap(s, size);
    std::string why;
    if (!SavePng(path, picture.width, picture.height, picture.rgba, &why)) {
      std::fprintf(err, "ragdash map: %s: %s\n", path.c_str(), why.c_str());
      // The first failed write ends the run; pictures already written stay.
      return kData;
    }
    std::fprintf(out, "%s: %s (%dx%d)\n", s.file.c_str(), path.c_str(), picture.width, picture.height);
  }
  return all && !survey->loadErrors.empty() ? kContent : kOk;
}

}  // namespace rd::app::tools

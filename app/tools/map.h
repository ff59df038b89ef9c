#pragma once
// ragdash map LEVEL [--out FILE.png] [--size N] [--content DIR], or map --all --out-dir DIR: a
// top-down picture of a level as a designer reads it, drawn in 2D from its survey
// (level_survey.h): ground and walls, sectors outlined and numbered, start points and exits,
// enemies by kind with patrol routes, look-at points and aggro radii, vision cones as fans at
// their rest direction, traps with their paths and rests, breakable props, and the chain of dashes
// the linter follows; a legend beside the map. North on the picture is +z, the way the levels run.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tools/level_survey.h"

namespace rd::app::tools {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// The colours of the picture, which the legend explains and the tests look for.
namespace colors {
inline constexpr Rgb kVoid{30, 30, 36};
inline constexpr Rgb kGround{150, 166, 132};
inline constexpr Rgb kWall{70, 72, 82};
inline constexpr Rgb kSector{245, 245, 245};
inline constexpr Rgb kStart{70, 160, 255};
inline constexpr Rgb kExit{250, 210, 40};
inline constexpr Rgb kEnemy{225, 45, 40};
inline constexpr Rgb kPatrol{255, 140, 0};
inline constexpr Rgb kTurner{170, 60, 220};
inline constexpr Rgb kChaser{255, 80, 170};
inline constexpr Rgb kProp{150, 95, 45};
inline constexpr Rgb kCone{255, 235, 60};
inline constexpr Rgb kTrap{200, 20, 110};
inline constexpr Rgb kDash{60, 235, 255};
}  // namespace colors

Rgb EnemyColor(const std::string& kind);

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top first
  // Map placement: pixel = ((x - minX) * scale, (maxZ - z) * scale).
  float minX = 0, maxZ = 0, scale = 1;
  int mapWidth = 0;  // the legend lies to the right of it
  struct Label {
    int sector = 0;  // 1-based
    int x = 0, y = 0, w = 0, h = 0;
  };
  std::vector<Label> sectorLabels;
  bool text = false;  // the font could be opened: labels and legend carry text

  int px(const Vec3& p) const { return static_cast<int>((p.x - minX) * scale); }
  int py(const Vec3& p) const { return static_cast<int>((maxZ - p.z) * scale); }
  Rgb At(int x, int y) const;
};

// `size`: pixels of the map's longer side.
Picture DrawMap(const LevelSurvey& survey, int size);

int MapCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace rd::app::tools

// The map of shipped levels, checked for what a designer looks for: its size, each enemy in the
// colour of its kind where the level puts it, each vision cone's fan along its rest direction,
// and a number on every sector.

#include "app/tools/map.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "app/launcher.h"
#include "app/tools/lint.h"
#include "platform/core/scene_object.h"

namespace rd::app::tools {
namespace {

namespace fs = std::filesystem;

// Judges the level map by its pixels and files rather than by how it is drawn. The suite surveys
// the content folder once, and both tests read that shared survey: one draws two chosen levels in
// memory and looks for expected colours at projected world positions, the other runs the command
// and holds its PNG files against the same drawing. Colours are compared channel by channel, with
// a tolerance of 0 where a solid colour is expected and 2 where a cone is blended over ground or
// wall.
bool Same(Rgb a, Rgb b, int tolerance = 1) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The legend's colour of each kind of enemy.
Rgb KindColor(const std::string& kind) {
  if (kind == "patrol") return colors::kPatrol;
  if (kind == "turner") return colors::kTurner;
  if (kind == "chaser") return colors::kChaser;
  // The fallback colour belongs to the kind "enemy" alone; another string records a failure here
  // but still gets a colour, so the caller's search can go on.
  EXPECT_EQ(kind, "enemy");
  return colors::kEnemy;
}

// Moves each channel from `under` towards `over` by the share `a`, and the cast drops the
// fraction: 10 under 21 at 0.5 is 15.5, kept as 15.
Rgb Mix(Rgb under, Rgb over, float a) {
  const auto m = [&](uint8_t u, uint8_t o) { return static_cast<uint8_t>(u + (o - u) * a); };
  return {m(under.r, over.r), m(under.g, over.g), m(under.b, over.b)};
}

class MapTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* shipped = std::getenv("RAGDASH_CONTENT");
    // Checked before the assignment below, because building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(shipped, nullptr) << "RAGDASH_CONTENT names the content folder";
    content = shipped;
    // The suite takes ownership here as a raw pointer; TearDownTestSuite deletes it.
    survey = SurveyContent(content).release();
  }
  static void TearDownTestSuite() {
    delete survey;
    survey = nullptr;
  }
  static const LevelSurvey& Level(const std::string& file) {
    for (const LevelSurvey& s : survey->surveys)
      if (s.file == file) return s;
    // An unknown file fails the test without stopping it, and the first survey stands in so that
    // the reference is valid. This needs at least one survey.
    ADD_FAILURE() << "no " << file;
    return survey->surveys.front();
  }
  static inline std::string content;
  static inline ContentSurvey* survey = nullptr;
};

TEST_F(MapTest, ShowsEnemiesConesAndSectorsWhereTheLevelPutsThem) {
  // Level 6 has every kind of enemy, level 8 vision cones behind walls.
  for (const char* file : {"scenes/level_6.json", "scenes/level_8.json"}) {
    SCOPED_TRACE(file);
    const LevelSurvey& s = Level(file);
    ASSERT_FALSE(s.enemies.empty());
    const Picture p = DrawMap(s, 512);
    EXPECT_EQ(p.height, 512);  // the levels run along z: the longer side
    EXPECT_GT(p.width, p.mapWidth);
    EXPECT_EQ(p.rgba.size(), static_cast<size_t>(p.width) * p.height * 4);

    for (const Enemy& e : s.enemies) {
      SCOPED_TRACE(e.object->name());
      // The dash chain crosses the centre; somewhere round it the body shows its kind.
      bool seen = false;
      // Sixteen samples an eighth of pi apart on a circle of 0.4 world units; the first match ends
      // the search. At a scale of 10, k = 4 looks at the offset (0, 4).
      for (int k = 0; k < 16 && !seen; ++k) {
        const float a = k * 3.14159265f / 8, r = p.scale * 0.4f;
        seen = Same(p.At(p.px(e.position) + static_cast<int>(r * std::cos(a)), p.py(e.position) + static_cast<int>(r * std::sin(a))),
                    KindColor(e.kind), 0);
      }
      EXPECT_TRUE(seen) << e.kind;
    }

    for (const Cone& c : s.cones) {
      SCOPED_TRACE(c.object->name());
      const float yaw = c.restYaw * 3.14159265f / 180;
      bool fan = false;
      // Samples run from 30% of the radius to near its end, and one tinted pixel is enough, so
      // something drawn over part of the line does no harm.
      for (float f = 0.3f; f < 0.95f && !fan; f += 0.05f) {
        const Vec3 q = c.eye + Vec3(std::sin(yaw), 0, std::cos(yaw)) * (c.radius * f);
        const Rgb at = p.At(p.px(q), p.py(q));
        fan = Same(at, Mix(colors::kGround, colors::kCone, 0.45f), 2) || Same(at, Mix(colors::kWall, colors::kCone, 0.45f), 2);
      }
      EXPECT_TRUE(fan);
      // Behind the eye there is no fan.
      const Vec3 back = c.eye - Vec3(std::sin(yaw), 0, std::cos(yaw)) * (c.radius * 0.5f);
      // Holds only while no other cone of the level covers this point.
      EXPECT_FALSE(Same(p.At(p.px(back), p.py(back)), Mix(colors::kGround, colors::kCone, 0.45f), 2));
    }
    if (std::string(file) == "scenes/level_6.json") {
      std::set<std::string> kinds;
      for (const Enemy& e : s.enemies) kinds.insert(e.kind);
      // Equality of the sets also fails on a kind that is not listed, not just on a missing one.
      EXPECT_EQ(kinds, (std::set<std::string>{"chaser", "patrol", "turner"}));
    }
    if (std::string(file) == "scenes/level_8.json") {
      EXPECT_EQ(s.cones.size(), 4u);
    }

    ASSERT_TRUE(p.text) << "the font of the game's package list";
    ASSERT_EQ(p.sectorLabels.size(), s.sectors.size());
    for (size_t i = 0; i < p.sectorLabels.size(); ++i) {
      const Picture::Label& l = p.sectorLabels[i];
      EXPECT_EQ(l.sector, static_cast<int>(i) + 1);
      int ink = 0;
      // Each exact match adds one; glyph edge pixels blended with what lies below do not count.
      for (int y = l.y; y < l.y + l.h; ++y)
        for (int x = l.x; x < l.x + l.w; ++x) ink += Same(p.At(x, y), colors::kSector, 0);
      EXPECT_GT(ink, 4) << "sector " << l.sector;
    }
  }
}

TEST_F(MapTest, TheCommandWritesOnePngPerLevel) {
  const fs::path dir = fs::temp_directory_path() / ("rd-map-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Kept in a named string because argv holds a pointer into it until the command returns.
  const std::string outDir = dir.string();
  const char* argv[] = {"ragdash", "map", "--all", "--size", "256", "--out-dir", outDir.c_str(), "--content", content.c_str()};
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(MapCommand(9, argv, out, stderr), kOk);
  std::fclose(out);
  int levels = 0;
  for (const LevelSurvey& s : survey->surveys) {
    if (!s.isLevel) continue;
    ++levels;
    // The stem drops folder and extension: scenes/level_6.json is looked for as level_6.png.
    const fs::path png = dir / (fs::path(s.file).stem().string() + ".png");
    SDL_Surface* image = IMG_Load(png.string().c_str());
    ASSERT_NE(image, nullptr) << png;
    EXPECT_EQ(image->h, 256) << png;
    EXPECT_EQ(image->w, DrawMap(s, 256).width) << png;
    SDL_FreeSurface(image);
  }
  EXPECT_EQ(levels, 9);
  const char* bad[] = {"ragdash", "map", "no-such-level", "--content", content.c_str()};
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(MapCommand(5, bad, stdout, err), kContent);
  std::fclose(err);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rd::app::tools

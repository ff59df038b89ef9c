// The 3D pass drawing small scenes built in code, read back as PNGs: surface patterns, the
// sky, shadows of casters outside the view and culling. The PNGs stay in the build folder.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "app/types.h"
#include "platform/camera/camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/gl/look.h"
#include "platform/render/gl/renderer.h"
#include "platform/render/mesh_renderer.h"
#include "tests/app/screenshot/png.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using test::Pixel;
using test::Png;

int Luma(Pixel p) { return (p.r * 3 + p.g * 6 + p.b) / 10; }

class SceneLookTest : public ::testing::Test {
 public:
  void SetUp() override {
    RegisterAllTypes();
    world.clock().physicsStep = 1000;
    std::string why;
    front = FrontEnd::Open(world, WindowOptions{}, &why);
    if (!front) GTEST_SKIP() << "no offscreen GL here: " << why;
    SceneObject* cam = world.CreateObject("camera");
    camera = cam->AddComponent<Camera>();
    camera->isMain = true;
  }
  void TearDown() override { front.reset(); }

  void Aim(Vec3 eye, Vec3 at) {
    camera->transform().SetPosition(eye);
    camera->transform().LookAt(at);
  }
  MeshRenderer* Box(const std::string& name, Vec3 at, Vec3 scale, Color color) {
    SceneObject* o = world.CreateObject(name);
    o->transform().SetPosition(at);
    o->transform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->color = color;
    return r;
  }
  std::unique_ptr<Png> Shot(const std::string& name) {
    world.Step(1.0 / 60);
    const std::string path = (fs::path(RAGDASH_SHOT_DIR) / name).string();
    std::string why;
    EXPECT_TRUE(front->Screenshot(path, &why)) << why;
    return std::make_unique<Png>(path);
  }
  // Where a world point lands in the PNG (origin top-left).
  Vec2 Project(Vec3 p, const Png& png) {
    const Vec3 v = camera->WorldToViewportPoint(p);
    return {v.x * static_cast<float>(png.width()), (1 - v.y) * static_cast<float>(png.height())};
  }
  // Lumas of the pixels of the middle third of the picture.
  static std::vector<int> MiddleLumas(const Png& png) {
    std::vector<int> l;
    for (int y = png.height() / 3; y < 2 * png.height() / 3; ++y)
      for (int x = png.width() / 3; x < 2 * png.width() / 3; ++x) l.push_back(Luma(png.At(x, y)));
    return l;
  }

  World world;
  std::unique_ptr<FrontEnd> front;
  Camera* camera = nullptr;
};

// A floor seen from above and a wall seen from the front, each plain, with a grid and with a
// checker: plain is one shade, a grid marks a few thin lines darker, a checker has two shades
// of about half the surface each. The wall's case shows the pattern follows the plane a
// surface faces.
TEST_F(SceneLookTest, PatternsMarkFloorsAndWallsInWorldSpace) {
  struct Case {
    const char* name;
    bool wall;
    MeshPattern pattern;
    float minDarker, maxDarker;  // share of middle pixels clearly darker than the brightest tenth
  } cases[] = {
      {"floor_plain", false, MeshPattern::None, 0, 0.001f},  {"floor_grid", false, MeshPattern::Grid, 0.02f, 0.35f},
      {"floor_checker", false, MeshPattern::Checker, 0.3f, 0.7f}, {"wall_plain", true, MeshPattern::None, 0, 0.001f},
      {"wall_grid", true, MeshPattern::Grid, 0.02f, 0.35f},   {"wall_checker", true, MeshPattern::Checker, 0.3f, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshRenderer* surface = c.wall ? Box("wall", {0.3f, 0, 8}, {20, 20, 1}, {0.6f, 0.6f, 0.62f, 1})
                                   : Box("floor", {0.3f, -0.5f, 0.3f}, {20, 1, 20}, {0.6f, 0.6f, 0.62f, 1});
    surface->pattern = c.pattern;
    surface->patternScale = 1;
    if (c.wall)
      Aim({0, 0, 0}, {0, 0, 1});
    else
      Aim({0, 6, 0}, {0, 0, 0.01f});
    auto png = Shot(std::string("pattern_") + c.name + ".png");
    ASSERT_TRUE(png->ok()) << IMG_GetError();
    std::vector<int> l = MiddleLumas(*png);
    std::vector<int> sorted = l;
    std::sort(sorted.begin(), sorted.end());
    const int bright = sorted[sorted.size() * 9 / 10];
    const auto darker = std::count_if(l.begin(), l.end(), [&](int v) { return v < bright - 4; });
    const float share = static_cast<float>(darker) / static_cast<float>(l.size());
    EXPECT_GE(share, c.minDarker);
    EXPECT_LE(share, c.maxDarker);
    // Marks cross the middle both along a row and along a column: the pattern lies in the
    // plane the surface faces, not in one fixed plane.
    int rowMarks = 0, columnMarks = 0;
    for (int i = png->width() / 3; i < 2 * png->width() / 3; ++i) rowMarks += Luma(png->At(i, png->height() / 2)) < bright - 4;
    for (int i = png->height() / 3; i < 2 * png->height() / 3; ++i) columnMarks += Luma(png->At(png->width() / 2, i)) < bright - 4;
    if (c.pattern != MeshPattern::None) {
      EXPECT_GT(rowMarks, 0);
      EXPECT_GT(columnMarks, 0);
    }
    world.Destroy(&surface->object());
    world.Step(1.0 / 60);
  }
}

// Looking a little up at an empty world: the sky's blue deepens from the horizon to the top
// of the picture, and below the horizon the picture is the horizon colour.
TEST_F(SceneLookTest, SkyIsAGradientAboveTheHorizonAndTheHorizonColourBelow) {
  Aim({0, 0, 0}, {0, 0.35f, 1});
  auto png = Shot("sky.png");
  ASSERT_TRUE(png->ok()) << IMG_GetError();
  const gl::Look look;
  const Color horizon{look.skyHorizon.x, look.skyHorizon.y, look.skyHorizon.z, 1};
  const Color zenith{look.skyZenith.x, look.skyZenith.y, look.skyZenith.z, 1};
  const int x = png->width() / 2;
  EXPECT_LE(png->At(x, png->height() - 2).Distance(horizon), 2) << "below the horizon";
  EXPECT_LE(png->At(x, 1).Distance(zenith), 60) << "the top is towards the zenith's blue";
  // Blue over red rises steadily from the horizon (a quarter from the bottom at this pitch)
  // to the top.
  auto blueness = [&](int y) { Pixel p = png->At(x, y); return p.b - p.r; };
  int last = blueness(png->height() * 3 / 4);
  int rising = 0;
  for (int y = png->height() * 3 / 4 - 40; y > 0; y -= 40) {
    rising += blueness(y) >= last;
    last = blueness(y);
  }
  EXPECT_GE(rising, (png->height() * 3 / 4) / 40 - 1);
  EXPECT_GT(blueness(1), blueness(png->height() * 3 / 4) + 40);
}

// A board high up behind the camera is outside the view but between the sun and the floor
// the camera sees: its shadow still darkens that floor, and the board itself is not drawn.
TEST_F(SceneLookTest, ACasterOutsideTheViewStillShadowsTheFloorInItAndIsNotDrawn) {
  Box("floor", {0, -0.5f, 0}, {40, 1, 40}, {0.7f, 0.7f, 0.7f, 1});
  Aim({0, 4, -1}, {0, 0, 0.5f});
  auto plain = Shot("shadow_without_board.png");
  const size_t drawnWithout = front->lastFrame().meshes;
  // The light travels along (-0.45, -1, 0.35): a board 8 m up, offset against that, throws
  // its shadow on the point the camera looks at.
  const gl::Look look;
  const Vec3 sun = glm::normalize(look.sunDirection);
  const Vec3 board = Vec3(0, 0, 0.5f) - sun * (8.0f / -sun.y);
  Box("board", board, {4, 0.2f, 4}, {1, 0, 0, 1});
  auto shaded = Shot("shadow_with_board.png");
  ASSERT_TRUE(plain->ok() && shaded->ok()) << IMG_GetError();
  EXPECT_EQ(front->lastFrame().meshes, drawnWithout) << "the board is outside the view and must not be drawn";
  const int x = plain->width() / 2, y = plain->height() / 2;
  EXPECT_LT(Luma(shaded->At(x, y)), Luma(plain->At(x, y)) - 30) << "no shadow of the board";
}

// A box large on screen reads the shadow map only where a caster's shadow can fall on it;
// everywhere it must look as a surface that always reads it. The reference is a plane
// laid on the box's top face (a plane is never drawn that way), and the casters stand
// around the spot the camera looks at: balls, a limb, a post, a board, and a board over the
// steep camera's head, whose shadow reaches from behind the camera into the
// bottom of the view (its rectangle crosses the near plane).
TEST_F(SceneLookTest, ALargeBoxShowsEveryShadowThatFallsOnIt) {
  struct Case {
    const char* name;
    Vec3 face;    // centre of the top face
    Vec3 euler;   // the surface's rotation; the casters turn with it
    Vec3 origin;  // where the casters stand, in the surface's axes from the face's centre
    Vec3 eye, at;
  } cases[] = {
      {"floor", {0, 0, 0}, {0, 0, 0}, {0, 0, 4}, {0, 5, -3}, {0, 0, 4}},
      {"floor_low", {0, 0, 0}, {0, 0, 0}, {0, 0, 4}, {0, 0.8f, -2}, {0, 0.4f, 10}},
      {"floor_steep", {0, 0, 0}, {0, 0, 0}, {0, 0, 4}, {0, 2, 0}, {0, 0, 3}},
      {"wall", {0, 3, 7.5f}, {-90, 0, 0}, {1, 0, -1}, {0, 3, 0}, {0, 3, 8}},
      {"tilted", {0, 0, 0}, {12, 0, 8}, {0, 0, 4}, {0, 5, -3}, {0, 0, 4}},
  };
  struct Caster {
    MeshKind mesh;
    Vec3 at, scale;
  } casters[] = {
      {MeshKind::Sphere, {1, 1.2f, -1}, {1.2f, 1.2f, 1.2f}}, {MeshKind::Sphere, {-1.5f, 0.6f, 1}, {0.8f, 0.8f, 0.8f}},
      {MeshKind::Capsule, {0.5f, 0.8f, 2}, {0.4f, 0.8f, 0.4f}}, {MeshKind::Box, {2, 1, 0}, {0.5f, 2, 0.5f}},
      {MeshKind::Box, {-2, 2.5f, -0.5f}, {1.5f, 0.2f, 1.5f}},         {MeshKind::Box, {0.5f, 3, -5.2f}, {2, 0.1f, 2.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Quat turn = FromEuler(c.euler);
    std::vector<SceneObject*> made;
    for (const Caster& k : casters) {
      MeshRenderer* r = Box("caster", c.face + turn * (c.origin + k.at), k.scale, {0.8f, 0.3f, 0.2f, 1});
      r->mesh = k.mesh;
      r->transform().SetRotation(turn);
      made.push_back(&r->object());
    }
    Aim(c.eye, c.at);
    MeshRenderer* box = Box("box", c.face + turn * Vec3(0, -0.5f, 0), {40, 1, 40}, {0.6f, 0.62f, 0.66f, 1});
    box->transform().SetRotation(turn);
    box->pattern = MeshPattern::Grid;
    box->patternScale = 2;
    auto onBox = Shot(std::string("large_box_") + c.name + ".png");
    world.Destroy(&box->object());
    MeshRenderer* plane = Box("plane", c.face, {4, 1, 4}, {0.6f, 0.62f, 0.66f, 1});
    plane->mesh = MeshKind::Plane;
    plane->transform().SetRotation(turn);
    plane->pattern = MeshPattern::Grid;
    plane->patternScale = 2;
    auto onPlane = Shot(std::string("large_box_") + c.name + "_plane.png");
    ASSERT_TRUE(onBox->ok() && onPlane->ok()) << IMG_GetError();
    // The two may differ only where the triangles' different diagonals round a shade.
    int differing = 0, shadowed = 0;
    const int lit = Luma(onPlane->At(onPlane->width() / 2, onPlane->height() - 2));
    for (int y = 0; y < onPlane->height(); ++y)
      for (int x = 0; x < onPlane->width(); ++x) {
        const Pixel a = onBox->At(x, y), b = onPlane->At(x, y);
        differing += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 3;
        shadowed += Luma(b) < lit - 25;
      }
    EXPECT_LE(differing, 20) << "shadows cut or missing on the box";
    EXPECT_GT(shadowed, 1000) << "the casters throw no shadow in the view: the case tests nothing";
    world.Destroy(&plane->object());
    for (SceneObject* o : made) world.Destroy(o);
    world.Step(1.0 / 60);
  }
}

// A large box goes into the shadow map only where it may darken something in view: a floor
// with everything on it stays out, and one with a lower floor beside it, on its shaded side,
// throws its edge's shadow down there. A ball's shadow on the floor shows either way.
TEST_F(SceneLookTest, AFloorIsAShadowCasterOnlyWhereItsShadowCanFallInView) {
  const Vec3 sun = glm::normalize(gl::Look{}.sunDirection);
  struct Case {
    const char* name;
    bool lowerFloor;
    size_t casters;
  } cases[] = {{"alone", false, 1}, {"step", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SceneObject*> made;
    // The floor's top is at 0 and its edge on the sun's far side at x = -10.
    made.push_back(&Box("floor", {0, -0.5f, 0}, {20, 1, 20}, {0.7f, 0.7f, 0.7f, 1})->object());
    if (c.lowerFloor) made.push_back(&Box("lower floor", {-20, -6.5f, 0}, {20, 1, 20}, {0.7f, 0.7f, 0.7f, 1})->object());
    const Vec3 ballAt(-5, 1, 2);
    MeshRenderer* ball = Box("ball", ballAt, {1, 1, 1}, {0.8f, 0.3f, 0.2f, 1});
    ball->mesh = MeshKind::Sphere;
    made.push_back(&ball->object());
    auto onGround = [&](Vec3 p, float y) { return p + sun * ((p.y - y) / -sun.y); };
    // Light through the floor's top edge reaches the lower floor 6 m down and 2.7 m out; the
    // floor's bottom edge 2.25 m out.
    const Vec3 dark = c.lowerFloor ? onGround({-10, 0, 1}, -6) + Vec3(1.1f, 0, 0) : onGround(ballAt, 0);
    const Vec3 lit = dark + Vec3(c.lowerFloor ? -2.5f : -1.5f, 0, 0);
    Aim((dark + lit) * 0.5f + Vec3(0, 5, -2), (dark + lit) * 0.5f);
    auto png = Shot(std::string("floor_caster_") + c.name + ".png");
    ASSERT_TRUE(png->ok()) << IMG_GetError();
    EXPECT_EQ(front->lastFrame().shadowCasters, c.casters);
    auto luma = [&](Vec3 p) {
      const Vec2 at = Project(p, *png);
      return Luma(png->At(static_cast<int>(at.x), static_cast<int>(at.y)));
    };
    EXPECT_LT(luma(dark), luma(lit) - 30) << (c.lowerFloor ? "no shadow of the floor's edge" : "no shadow of the ball");
    for (SceneObject* o : made) world.Destroy(o);
    world.Step(1.0 / 60);
  }
}

// What lies behind the camera or beside the view is not drawn; what is in it is.
TEST_F(SceneLookTest, OnlyRenderersInsideTheViewAreDrawn) {
  Aim({0, 0, 0}, {0, 0, 1});
  struct Case {
    Vec3 at;
    bool inside;
  } cases[] = {{{0, 0, 10}, true}, {{0, 0, -10}, false}, {{40, 0, 10}, false}, {{0, 0, 600}, false}, {{3, 2, 10}, true}};
  for (const Case& c : cases) {
    MeshRenderer* r = Box("probe", c.at, {1, 1, 1}, {1, 1, 1, 1});
    world.Step(1.0 / 60);
    front->DrawOnly();
    EXPECT_EQ(front->lastFrame().meshes, c.inside ? 1u : 0u) << c.at.x << " " << c.at.y << " " << c.at.z;
    world.Destroy(&r->object());
    world.Step(1.0 / 60);
  }
}

// A ball and a limb large on screen keep their fine facets: across the middle row the
// flat-shaded faces change shade 8 or 9 times (their coarse forms' 4 or 5).
TEST_F(SceneLookTest, CurvedMeshesLargeOnScreenKeepTheirFineFacets) {
  Aim({0, 0, 0}, {0, 0, 1});
  const Vec3 sky = gl::Look{}.skyHorizon;
  const Color background{sky.x, sky.y, sky.z, 1};
  struct Case {
    MeshKind mesh;
    const char* name;
  } cases[] = {{MeshKind::Sphere, "ball"}, {MeshKind::Capsule, "limb"}};
  for (const Case& c : cases) {
    MeshRenderer* r = Box(c.name, {0, 0, 4}, {1, 1, 1}, {0.7f, 0.7f, 0.7f, 1});
    r->mesh = c.mesh;
    auto png = Shot(std::string("facets_") + c.name + ".png");
    ASSERT_TRUE(png->ok()) << IMG_GetError();
    const int y = png->height() / 2;
    int steps = 0, inside = 0;
    for (int x = 1; x < png->width(); ++x) {
      if (png->At(x, y).Distance(background) < 20 || png->At(x - 1, y).Distance(background) < 20) continue;
      ++inside;
      steps += std::abs(Luma(png->At(x, y)) - Luma(png->At(x - 1, y))) >= 3;
    }
    EXPECT_GT(inside, 60) << c.name << " is not on screen";
    EXPECT_GE(steps, 7) << c.name << ": coarse faces where the fine ones show";
    world.Destroy(&r->object());
  }
}

}  // namespace
}  // namespace rd::app

// The window front end drawing the real content offscreen (SDL_VIDEODRIVER=offscreen, no
// display needed). The checks are properties of the written PNG, found from the loaded
// scene and projected through its camera, so they hold for any level that has a player
// and a start button: no golden image. The PNGs stay in the build folder for a person to
// look at.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "tests/app/screenshot/png.h"
#include "tests/app/screenshot/shipped_game.h"
#include "app/types.h"
#include "enemies/field_of_view.h"
#include "ui/level_result_ui.h"
#include "platform/camera/camera.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/random/random.h"
#include "platform/render/line_renderer.h"
#include "platform/render/gl/renderer.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using test::Pixel;
using test::Png;

class ScreenshotTest : public test::ShippedGameShot {
 public:
  // A UI element's screen rect in PNG pixels (origin top-left).
  Rect PngRect(const RectTransform& rt, const Png& png) {
    Input& input = world.Service<Input>();
    Rect r = rt.ScreenRect(input.screenSize());
    float sx = static_cast<float>(png.width()) / input.screenSize().x, sy = static_cast<float>(png.height()) / input.screenSize().y;
    return {{r.min.x * sx, static_cast<float>(png.height()) - r.max.y * sy}, {r.max.x * sx, static_cast<float>(png.height()) - r.min.y * sy}};
  }
  // Where a world point lands in the PNG (origin top-left).
  Vec2 Project(Vec3 p, const Png& png) {
    Vec3 v = Camera::Main(world)->WorldToViewportPoint(p);
    return {v.x * static_cast<float>(png.width()), (1 - v.y) * static_cast<float>(png.height())};
  }
  // A click of the real mouse path: SDL events at a PNG point, as a person's click.
  void Click(Vec2 png, const Png& shot) {
    int w = 0, h = 0;
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    SDL_GetWindowSize(win, &w, &h);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<int>(png.x * static_cast<float>(w) / static_cast<float>(shot.width()));
    e.button.y = static_cast<int>(png.y * static_cast<float>(h) / static_cast<float>(shot.height()));
    SDL_PushEvent(&e);
    Frame();
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    Frame();
  }

  // The level's player: an object with the game's Player component where the build has
  // one and the level uses it, else the placeholder named "Player".
  SceneObject* FindPlayer() {
    SceneObject* typed = nullptr;
    SceneObject* named = nullptr;
    const TypeInfo* player = TypeRegistry::Global().Find("Player");
    world.VisitActive([&](SceneObject& o) {
      for (const auto& c : o.components())
        if (player && c->type() == player && !typed) typed = &o;
      if (!named && o.name() == "Player" && o.GetComponentInChildren<MeshRenderer>()) named = &o;
      return true;
    });
    return typed ? typed : named;
  }
  Button* StartButton() { return world.Service<UiSystem>().FindButtonBoundTo("StartGame"); }

  // Most pixels around the player's body (projected through the main camera) have its hue.
  void ExpectThePlayerInItsColour(const Png& png) {
    SceneObject* player = FindPlayer();
    ASSERT_NE(player, nullptr) << "no player in the level";
    auto* body = player->GetComponentInChildren<MeshRenderer>();
    ASSERT_NE(body, nullptr);
    Vec2 at = Project(body->transform().position(), png);
    int matching = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) matching += png.At(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy).HueAngle(body->drawnColor()) < 12;
    EXPECT_GT(matching, 49 / 2) << "the player's pixels at (" << at.x << ", " << at.y << ") do not have the player's colour";
  }

  // Runs before the main scene starts: a fixture that needs another level than the first
  // writes its save file here.
  // Share of the pixels in `r` for which `pred(x, y)` holds.
  template <class Pred>
  static float ShareOf(const Rect& r, Pred pred) {
    int hit = 0, total = 0;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
      for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x, ++total) hit += pred(x, y);
    return total > 0 ? static_cast<float>(hit) / static_cast<float>(total) : 0;
  }

};

TEST_F(ScreenshotTest, StartPanelShowsTheButtonItsLabelTheLevelAndThePlayer) {
  Png png(Shot("start_panel.png"));
  ASSERT_TRUE(png.ok()) << IMG_GetError();
  EXPECT_EQ(png.width(), 540);
  EXPECT_EQ(png.height(), 960);

  Button* start = StartButton();
  ASSERT_NE(start, nullptr) << "no start button on screen";
  auto* image = start->GetComponent<Image>();
  const Color buttonColor = image ? image->color : start->color;
  Rect r = PngRect(*start->GetComponent<RectTransform>(), png);
  // Inside the rounded corners: most pixels have the button's colour, and enough differ
  // (the label) to be read.
  int same = 0, differ = 0, total = 0;
  for (int y = static_cast<int>(r.min.y + r.height() * 0.15f); y < static_cast<int>(r.max.y - r.height() * 0.15f); ++y)
    for (int x = static_cast<int>(r.min.x + r.width() * 0.1f); x < static_cast<int>(r.max.x - r.width() * 0.1f); ++x, ++total) {
      int d = png.At(x, y).Distance(buttonColor);
      same += d <= 12;
      differ += d > 60;
    }
  ASSERT_GT(total, 100);
  EXPECT_GT(same, total / 2) << "the button's region is not the button's colour";
  EXPECT_GT(differ, total / 50) << "no label pixels on the button";
  if (auto* label = start->object().GetComponentInChildren<Text>()) {
    int labelLike = 0;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
      for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x) labelLike += png.At(x, y).Distance(label->color) <= 40;
    EXPECT_GT(labelLike, total / 100) << "no pixel has the label's colour";
  }

  // The 3D view above the button is a picture, not a cleared screen.
  Pixel first = png.At(0, 0);
  int varied = 0, sampled = 0;
  for (int y = 0; y < static_cast<int>(r.min.y); y += 4)
    for (int x = 0; x < png.width(); x += 4, ++sampled) {
      Pixel p = png.At(x, y);
      varied += std::max({std::abs(p.r - first.r), std::abs(p.g - first.g), std::abs(p.b - first.b)}) > 24;
    }
  EXPECT_GT(varied, sampled / 50) << "the 3D view is one flat colour";

  ExpectThePlayerInItsColour(png);
}

TEST_F(ScreenshotTest, ClickingStartThenTappingStartsTheLevelAndDashes) {
  Png before(Shot("before_tap.png"));
  ASSERT_TRUE(before.ok());
  Button* start = StartButton();
  ASSERT_NE(start, nullptr);
  SceneObject* player = FindPlayer();
  ASSERT_NE(player, nullptr);
  const Vec3 playerBefore = player->transform().position();
  Rect r = PngRect(*start->GetComponent<RectTransform>(), before);
  Click(r.center(), before);
  for (int i = 0; i < 30; ++i) Frame();
  // The start panel is gone: the click went to the button through the mouse path.
  EXPECT_EQ(StartButton(), nullptr) << "the start button still shows after a click on it";
  // A tap on the 3D view.
  Click({static_cast<float>(before.width()) * 0.5f, static_cast<float>(before.height()) * 0.25f}, before);
  for (int i = 0; i < 6; ++i) Frame();
  Png after(Shot("after_tap.png"));
  ASSERT_TRUE(after.ok());

  if (!TypeRegistry::Global().Find("DashBehaviour")) GTEST_SKIP() << "this build has no dash control: nothing answers the tap";
  std::vector<LineRenderer*> lines;
  world.FindObjectsOfType(lines);
  bool lineShown = false;
  for (LineRenderer* line : lines) {
    if (!line->isActiveAndEnabled() || line->positionCount() < 2) continue;
    Vec2 mid = Project((line->WorldPosition(0) + line->WorldPosition(1)) * 0.5f, after);
    lineShown |= after.At(static_cast<int>(mid.x), static_cast<int>(mid.y)).Distance(line->color) <= 48;
  }
  const bool moved = glm::length(player->transform().position() - playerBefore) > 0.25f;
  EXPECT_TRUE(lineShown || moved) << "after the tap neither a connection line shows nor the player moved";
}

// The level with the vision cones: the save file points the level list at the first entry
// whose scene holds a FieldOfView, found through the build list, so the test follows the
// list if levels move.
class ConeLevelScreenshotTest : public ScreenshotTest {
 protected:
  void WriteSave(const fs::path& content) override {
    using nlohmann::json;
    json build = json::parse(std::ifstream(content / "build.json"));
    json asset = json::parse(std::ifstream(content / "assets" / "SaveData.json"));
    json wrapper = asset["fields"]["saveDataWrapper"];
    json& infos = wrapper["levelsData"]["LevelInfos"];
    for (size_t i = 0; i < infos.size(); ++i) {
      const std::string scene = build["scenes"][infos[i]["levelSceneIndex"].get<size_t>()];
      std::ifstream in(content / scene);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find("\"watcher\"") == std::string::npos && text.find("FieldOfView") == std::string::npos) continue;
      wrapper["Level"] = static_cast<int>(i) + 1;
      wrapper["levelsData"]["needShuffle"] = false;
      std::ofstream(data_ / "save_data.json") << wrapper.dump(2);
      coneLevel_ = scene;
      return;
    }
  }
  std::string coneLevel_;
};

// The fan of a cone is drawn on the floor in its own colour, over a floor that shows next
// to it, and the player shows in the player's colour while the level plays.
TEST_F(ConeLevelScreenshotTest, AVisionConesFanShowsOnTheFloorBesideThePlayer) {
  ASSERT_FALSE(coneLevel_.empty()) << "no level of the level list has a vision cone";
  Button* start = StartButton();
  ASSERT_NE(start, nullptr);
  {
    Png before(Shot("cone_level_start.png"));
    ASSERT_TRUE(before.ok());
    Click(PngRect(*start->GetComponent<RectTransform>(), before).center(), before);
  }
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_EQ(StartButton(), nullptr) << "the level did not start";
  // One dash towards the first enemy brings the camera up to the first cone.
  {
    Png started(Shot("cone_level_started.png"));
    ASSERT_TRUE(started.ok());
    Click({static_cast<float>(started.width()) * 0.5f, static_cast<float>(started.height()) * 0.5f}, started);
  }
  for (int i = 0; i < 60; ++i) Frame();
  Png png(Shot("cone_level.png"));
  ASSERT_TRUE(png.ok());

  // The nearest cone whose fan lies on screen, and a point inside its fan: on one of its
  // inner rays (the origin to a fan vertex other than the two edges), the one nearest the
  // origin that shows on screen, clear of the HUD along the top. The camera follows the
  // player, so the cone's origin itself may lie off screen.
  std::vector<FieldOfView*> cones;
  world.FindObjectsOfType(cones);
  FieldOfView* cone = nullptr;
  Vec3 inside{0}, origin{0};
  float nearest = 1e9f;
  for (FieldOfView* c : cones) {
    MeshRenderer* fan = c->viewMeshFilter.get();
    if (!c->isActiveAndEnabled() || !fan || c->viewMesh.vertices.size() < 5) continue;
    const std::vector<Vec3>& v = c->viewMesh.vertices;
    // Vertex 0 is the cone's origin; the fan is drawn in the renderer's space.
    const Vec3 o = fan->transform().TransformPoint(v[0]);
    for (float along : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f}) {
      for (size_t k = 2; k + 2 < v.size(); ++k) {
        const Vec3 p = o + (fan->transform().TransformPoint(v[k]) - o) * along;
        const Vec3 vp = Camera::Main(world)->WorldToViewportPoint(p);
        const float fromOrigin = glm::distance(p, o) + vp.z * 1e-3f;
        if (vp.z <= 0 || vp.x < 0.05f || vp.x > 0.95f || vp.y < 0.05f || vp.y > 0.8f || fromOrigin >= nearest) continue;
        nearest = fromOrigin;
        cone = c;
        inside = p;
        origin = o;
      }
    }
  }
  ASSERT_NE(cone, nullptr) << "no vision cone's fan on screen";
  const Color fanColor = cone->viewMeshFilter->drawnColor();
  // A pixel and its neighbours, averaged (edges of fan triangles are antialiased).
  auto around = [&](Vec3 world) {
    Vec2 at = Project(world, png);
    int r = 0, g = 0, b = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        Pixel p = png.At(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
        r += p.r, g += p.g, b += p.b;
      }
    return Pixel{r / 25, g / 25, b / 25};
  };
  const Pixel onFan = around(inside);
  // The floor next to the fan: the same distance out, turned past the cone's edge, on screen.
  const Vec3 out = inside - origin;
  Pixel floor{};
  bool floorFound = false;
  auto Describe = [](Vec2 at, Pixel p) {
    return "(" + std::to_string(static_cast<int>(at.x)) + ", " + std::to_string(static_cast<int>(at.y)) + ") rgb " + std::to_string(p.r) + " " +
           std::to_string(p.g) + " " + std::to_string(p.b);
  };
  std::string where;
  for (float past : {15.0f, 30.0f, 50.0f, 80.0f})
    for (float side : {1.0f, -1.0f}) {
      if (floorFound) break;
      const float a = glm::radians(cone->viewAngle * 0.5f + past) * side;
      const Vec3 beside = origin + Vec3(out.x * std::cos(a) + out.z * std::sin(a), out.y, -out.x * std::sin(a) + out.z * std::cos(a));
      const Vec3 vp = Camera::Main(world)->WorldToViewportPoint(beside);
      if (vp.z <= 0 || vp.x < 0.03f || vp.x > 0.97f || vp.y < 0.03f || vp.y > 0.8f) continue;
      const Pixel p = around(beside);
      where = "fan at " + Describe(Project(inside, png), onFan) + ", floor at " + Describe(Project(beside, png), p);
      // Neither under another cone's fan nor a wall: the floor as lit, without the fan's tint.
      if (p.HueAngle(fanColor) > onFan.HueAngle(fanColor)) {
        floor = p;
        floorFound = true;
      }
    }
  ASSERT_TRUE(floorFound) << "no floor beside the fan at (" << Project(inside, png).x << ", " << Project(inside, png).y << ")";
  EXPECT_GT(std::max({std::abs(onFan.r - floor.r), std::abs(onFan.g - floor.g), std::abs(onFan.b - floor.b)}), 24)
      << "the fan does not stand out from the floor beside it: " << where;
  EXPECT_LT(onFan.Distance(fanColor), floor.Distance(fanColor)) << "the fan's pixels are not nearer the fan's colour than the floor's: " << where;
  EXPECT_LT(onFan.HueAngle(fanColor), floor.HueAngle(fanColor) - 3) << "the fan's pixels do not lean to the fan's hue: " << where;

  ExpectThePlayerInItsColour(png);
}

// The win panel after the first level is won by the bot: it covers the 3D view, its money
// number reads against what is behind it, and its next button has the button's colour.
TEST_F(ScreenshotTest, TheWinPanelShowsTheMoneyAndTheNextButtonOverTheLevel) {
  ASSERT_TRUE(WinTheLevelWithTheBot()) << "the bot did not win the first level";
  Png png(Shot("win_panel.png"));
  ASSERT_TRUE(png.ok());

  std::vector<LevelResultUI*> results;
  world.FindObjectsOfType(results);
  LevelResultUI* shown = nullptr;
  for (LevelResultUI* r : results)
    if (r->isActiveAndEnabled()) shown = r;
  ASSERT_NE(shown, nullptr) << "no result panel shows after the win";
  Button* next = world.Service<UiSystem>().FindButtonBoundTo("NextGame");
  ASSERT_NE(next, nullptr) << "no next button on the win panel";
  // The panel: the result's parent, the object that holds both the numbers and the button.
  Transform* panelT = shown->transform().parent();
  ASSERT_NE(panelT, nullptr);
  auto* panelRt = panelT->GetComponent<RectTransform>();
  ASSERT_NE(panelRt, nullptr);
  // The panel's rect may fill the screen; what it shows lies in the union of its children's.
  Rect panel = PngRect(*panelRt, png);
  Rect shows{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (const auto& child : panelT->object().children())
    if (auto* rt = child->GetComponent<RectTransform>(); rt && child->activeInHierarchy()) {
      const Rect c = PngRect(*rt, png);
      shows.min = glm::min(shows.min, c.min);
      shows.max = glm::max(shows.max, c.max);
    }
  ASSERT_LT(shows.min.x, shows.max.x) << "the panel has nothing in it";
  EXPECT_GE(shows.min.x, -1);
  EXPECT_GE(shows.min.y, -1);
  EXPECT_LE(shows.max.x, static_cast<float>(png.width()) + 1);
  EXPECT_LE(shows.max.y, static_cast<float>(png.height()) + 1) << "the panel reaches off the screen";
  panel = shows;
  // The panel draws no backdrop of its own: what makes it more than the 3D view is its
  // texts and its button, so a fair share of its region has their colours.
  std::vector<Color> own;
  std::vector<Text*> texts;
  panelT->object().GetComponentsInChildren(texts);
  for (Text* t : texts) own.push_back(t->color);
  std::vector<Image*> images;
  panelT->object().GetComponentsInChildren(images);
  for (Image* im : images) own.push_back(im->color);
  ASSERT_FALSE(own.empty());
  const float panelLike = ShareOf(panel, [&](int x, int y) {
    const Pixel p = png.At(x, y);
    return std::any_of(own.begin(), own.end(), [&](Color c) { return p.Distance(c) <= 24; });
  });
  EXPECT_GT(panelLike, 0.08f) << "the panel's region shows little but the 3D view";

  Text* money = shown->_currencyCountText.get();
  ASSERT_NE(money, nullptr);
  EXPECT_FALSE(money->text.empty());
  const Rect label = PngRect(*money->GetComponent<RectTransform>(), png);
  ASSERT_GT(label.width() * label.height(), 50) << "the money label has no room";
  const Pixel behind = png.At(static_cast<int>(label.min.x) + 1, static_cast<int>(label.min.y) + 1);
  EXPECT_GT(ShareOf(label, [&](int x, int y) {
              Pixel p = png.At(x, y);
              return std::max({std::abs(p.r - behind.r), std::abs(p.g - behind.g), std::abs(p.b - behind.b)}) > 60;
            }),
            0.03f)
      << "the money number does not stand out from the panel behind it";
  EXPECT_GT(ShareOf(label, [&](int x, int y) { return png.At(x, y).Distance(money->color) <= 40; }), 0.02f)
      << "no pixel of the money label has the label's colour";

  auto* image = next->GetComponent<Image>();
  const Color buttonColor = image ? image->color : next->color;
  Rect b = PngRect(*next->GetComponent<RectTransform>(), png);
  const Rect inner{{b.min.x + b.width() * 0.1f, b.min.y + b.height() * 0.15f}, {b.max.x - b.width() * 0.1f, b.max.y - b.height() * 0.15f}};
  EXPECT_GT(ShareOf(inner, [&](int x, int y) { return png.At(x, y).Distance(buttonColor) <= 12; }), 0.5f)
      << "the next button's region is not the button's colour";
}

// Code-built meshes (a vision cone's fan) are drawn from either side, redrawn when rebuilt,
// and the buffers of one that is gone serve the next: steady frames make no GL objects.
TEST(RendererTest, CodeBuiltMeshesShowFromBothSidesAndReuseTheirBuffers) {
  RegisterAllTypes();
  World world;
  world.clock().physicsStep = 1000;
  std::string why;
  auto front = FrontEnd::Open(world, WindowOptions{}, &why);
  if (!front) GTEST_SKIP() << "no offscreen GL here: " << why;
  SceneObject* cam = world.CreateObject("camera");
  cam->AddComponent<Camera>()->isMain = true;  // at the origin, looking along +z
  auto fan = [](bool facingCamera) {
    Mesh m;
    m.vertices = {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}};
    m.triangles = facingCamera ? std::vector<uint32_t>{0, 1, 2} : std::vector<uint32_t>{0, 2, 1};
    return m;
  };
  const std::string path = (fs::path(RAGDASH_SHOT_DIR) / "code_built_mesh.png").string();
  auto centre = [&] {
    EXPECT_TRUE(front->Screenshot(path, &why)) << why;
    Png png(path);
    return png.At(png.width() / 2, png.height() / 2);
  };
  for (bool facing : {true, false}) {
    SceneObject* o = world.CreateObject("cone");
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->color = {1, 0, 0, 1};
    mr->unlit = true;
    mr->SetMesh(fan(facing));
    world.Step(1.0 / 60);
    EXPECT_LE(centre().Distance({1, 0, 0, 1}), 40) << (facing ? "front" : "back") << " side not drawn";
    // Rebuilt in place: the new shape shows (moved off the centre, the sky shows there).
    Mesh moved = fan(facing);
    for (Vec3& v : moved.vertices) v.x += 3;
    mr->SetMesh(moved);
    EXPECT_GT(centre().Distance({1, 0, 0, 1}), 40) << "the rebuilt mesh still shows its old shape";
    world.Destroy(o);
    world.Step(1.0 / 60);
  }
  front->DrawOnly();
  const uint64_t before = front->lastFrame().objectsCreated;
  SceneObject* again = world.CreateObject("another");
  again->AddComponent<MeshRenderer>()->SetMesh(fan(true));
  for (int i = 0; i < 3; ++i) {
    world.Step(1.0 / 60);
    front->DrawOnly();
    EXPECT_EQ(front->lastFrame().objectsCreated, 0u) << "frame " << i;
  }
  EXPECT_EQ(before, 0u);
}

}  // namespace
}  // namespace rd::app

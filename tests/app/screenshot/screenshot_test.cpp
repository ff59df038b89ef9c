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
#include <memory>
#include <string>

#include "app/front_end.h"
#include "tests/app/screenshot/png.h"
#include "app/types.h"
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

class ScreenshotTest : public ::testing::Test {
 public:
  void SetUp() override {
    RegisterAllTypes();
    Random::Shared().Seed(1);
    data_ = fs::temp_directory_path() / ("rd_shot_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data_);
    fs::create_directories(data_);
    AppPaths& paths = world.Service<AppPaths>();
    const char* content = std::getenv("RAGDASH_CONTENT");
    paths.contentFolder = content ? content : "content";
    paths.dataFolder = data_.string();
    WindowOptions wo;
    std::string why;
    front = FrontEnd::Open(world, wo, &why);
    if (!front) GTEST_SKIP() << "no offscreen GL here: " << why;
    world.Service<SceneManager>().StartWith(0);
    // The main scene loads its level on a later frame; give it a second.
    for (int i = 0; i < 60; ++i) Frame();
  }
  void TearDown() override {
    front.reset();
    fs::remove_all(data_);
  }

  void Frame() {
    front->PollEvents();
    front->SyncScreen();
    world.Step(1.0 / 60.0);
    front->DrawAndPresent();
  }
  std::string Shot(const std::string& name) {
    std::string path = (fs::path(RAGDASH_SHOT_DIR) / name).string();
    std::string why;
    EXPECT_TRUE(front->Screenshot(path, &why)) << why;
    return path;
  }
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

  World world;
  std::unique_ptr<FrontEnd> front;

 private:
  fs::path data_;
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

  SceneObject* player = FindPlayer();
  ASSERT_NE(player, nullptr) << "no player in the first level";
  auto* body = player->GetComponentInChildren<MeshRenderer>();
  ASSERT_NE(body, nullptr);
  Vec2 at = Project(body->transform().position(), png);
  int matching = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) matching += png.At(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy).HueAngle(body->drawnColor()) < 12;
  EXPECT_GT(matching, 49 / 2) << "the player's pixels at (" << at.x << ", " << at.y << ") do not have the player's colour";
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

// What the player feels, drawn offscreen by the window front end and checked by property: the
// screen's edges go red right after the player is hurt, a vision cone that sees the player is
// a red fan, and the sling's stick shows its shaded base and white knob where the finger
// went down. The PNGs stay in the build folder for a person to look at.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "enemies/field_of_view.h"
#include "enemies/patrol_rotate_behaviour.h"
#include "platform/camera/camera.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_system.h"
#include "player/health.h"
#include "player/player_provider.h"
#include "player/sling_behaviour.h"
#include "tests/app/screenshot/png.h"
#include "tests/app/screenshot/shipped_game.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;
using test::Png;
using test::Pixel;

// The shipped game started at level `Level` of the shipped order, then played.
template <int Level>
class PlayingShot : public test::ShippedGameShot {
 protected:
  void WriteSave(const fs::path& content) override {
    using nlohmann::json;
    json asset = json::parse(std::ifstream(content / "assets" / "SaveData.json"));
    json wrapper = asset["fields"]["saveDataWrapper"];
    wrapper["Level"] = Level;
    wrapper["levelsData"]["needShuffle"] = false;
    std::ofstream(data_ / "save_data.json") << wrapper.dump(2);
  }
  void SetUp() override {
    test::ShippedGameShot::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(world.Service<UiSystem>().Press("StartGame"));
    Frames(30);
    ASSERT_NE(PlayerProvider::playerTransform.get(), nullptr);
  }
  Transform& Player() { return *PlayerProvider::playerTransform; }

  // The share of the pixels of a region of the PNG (pixels, top-left origin) that pass `test`.
  static float Share(const Png& png, int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& test) {
    int passed = 0, total = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2, ++total) passed += test(png.At(x, y));
    return total ? static_cast<float>(passed) / static_cast<float>(total) : 0;
  }
  static bool Red(Pixel p) { return p.r > 150 && p.r - std::max(p.g, p.b) > 60; }
  // A screen point (bottom-left origin, points) as a PNG pixel.
  Vec2 ToPng(const Png& png, Vec2 screen) {
    const Vec2 size = world.Service<Input>().screenSize();
    return {screen.x * static_cast<float>(png.width()) / size.x,
            static_cast<float>(png.height()) - screen.y * static_cast<float>(png.height()) / size.y};
  }
};

using DamageShotTest = PlayingShot<1>;

TEST_F(DamageShotTest, RightAfterAHitTheScreensEdgesAreRed) {
  Png calm(Shot("damage_before.png"));
  ASSERT_TRUE(calm.ok()) << IMG_GetError();
  Health* health = Player().GetComponent<Health>();
  ASSERT_NE(health, nullptr);
  health->ApplyDamage(10);
  Frames(3);
  Png hurt(Shot("damage_flash.png"));
  ASSERT_TRUE(hurt.ok()) << IMG_GetError();
  const int w = hurt.width(), h = hurt.height();
  struct Region {
    const char* name;
    int x0, y0, x1, y1;
  };
  // Strips along the left, right and bottom edges, clear of the HUD at the top.
  const Region edges[] = {{"left", 0, h * 3 / 10, w / 40, h * 7 / 10},
                          {"right", w - w / 40, h * 3 / 10, w, h * 7 / 10},
                          {"bottom", w / 4, h - h / 60, w * 3 / 4, h}};
  for (const Region& r : edges) {
    EXPECT_LT(Share(calm, r.x0, r.y0, r.x1, r.y1, Red), 0.1f) << r.name << " edge before the hit";
    EXPECT_GT(Share(hurt, r.x0, r.y0, r.x1, r.y1, Red), 0.9f) << r.name << " edge after the hit";
  }
  EXPECT_LT(Share(hurt, w / 3, h * 2 / 5, w * 2 / 3, h * 3 / 5, Red), 0.2f) << "the middle stays clear";
  Frames(60);
  Png after(Shot("damage_after.png"));
  EXPECT_LT(Share(after, 0, h * 3 / 10, w / 40, h * 7 / 10, Red), 0.1f) << "the flash has faded";
}

using SeeingConeShotTest = PlayingShot<8>;

TEST_F(SeeingConeShotTest, AConeThatSeesThePlayerIsARedFan) {
  std::vector<FieldOfView*> cones;
  world.FindObjectsOfType(cones);
  ASSERT_FALSE(cones.empty()) << "level 8 has no vision cone in play";
  FieldOfView& cone = *cones.front();
  // Stand the watcher 4 ahead of the player on the screen, looking back at it.
  if (auto* patrol = cone.GetComponent<PatrolRotateBehaviour>()) patrol->set_enabled(false);
  Tweens(world).KillAll(&cone.transform());
  Camera* camera = Camera::Main(world);
  ASSERT_NE(camera, nullptr);
  Vec3 ahead = ProjectOnPlane(camera->transform().forward(), kUp);
  ahead = glm::normalize(ahead);
  Transform& watcher = cone.transform();
  const Vec3 at = Player().position() + ahead * 4.0f;
  watcher.SetPosition({at.x, watcher.position().y, at.z});
  watcher.SetRotation(LookRotation(-ahead, kUp));
  Frames(4);
  ASSERT_FALSE(cone.visibleTargets.empty()) << "the cone does not see the player";
  Png png(Shot("seeing_cone.png"));
  ASSERT_TRUE(png.ok()) << IMG_GetError();
  // On the fan between the watcher and the player, beside the dash line that runs between them.
  const Vec3 aside{ahead.z, 0, -ahead.x};
  const Vec3 onFan = cone.viewPosition() - ahead * 3.0f + aside * 0.8f + Vec3(0, -0.45f, 0);
  const Vec3 screen = camera->WorldToScreenPoint(onFan);
  ASSERT_GT(screen.z, 0);
  const Vec2 p = ToPng(png, {screen.x, screen.y});
  const int r = png.width() / 40;
  ASSERT_GT(p.x - r, 0);
  ASSERT_LT(p.x + r, png.width());
  EXPECT_GT(Share(png, static_cast<int>(p.x) - r, static_cast<int>(p.y) - r, static_cast<int>(p.x) + r,
                  static_cast<int>(p.y) + r, Red),
            0.7f)
      << "around (" << p.x << ", " << p.y << ") of the PNG";
}

using SlingShotTest = PlayingShot<9>;

TEST_F(SlingShotTest, MidDragTheStickShowsItsBaseAndKnobWhereTheFingerWentDown) {
  SlingBehaviour* sling = world.FindObjectOfType<SlingBehaviour>();
  ASSERT_NE(sling, nullptr);
  Joystick* stick = sling->_joystick.get();
  ASSERT_TRUE(stick && stick->isActiveAndEnabled()) << "the sling's controls are hidden in play";
  Png before(Shot("sling_before_drag.png"));
  ASSERT_TRUE(before.ok()) << IMG_GetError();
  Input& input = world.Service<Input>();
  const Vec2 size = input.screenSize();
  // Pressed near the bottom edge: the base moves up just enough to show whole.
  const Vec2 press{size.x * 0.5f, stick->radius * 0.5f};
  input.QueuePointerDown(press / size);
  Frame();
  input.QueuePointerMove((press + Vec2(stick->radius * 0.8f, 0)) / size);
  Frames(20);
  ASSERT_TRUE(stick->held());
  Png png(Shot("sling_mid_drag.png"));
  ASSERT_TRUE(png.ok()) << IMG_GetError();
  const Vec2 centre = stick->center();
  EXPECT_GE(centre.y - stick->radius, -0.5f) << "the base lies on the screen";
  const Vec2 knob = ToPng(png, centre + stick->direction() * stick->radius);
  const Pixel k = png.At(static_cast<int>(knob.x), static_cast<int>(knob.y));
  EXPECT_GT(std::min({k.r, k.g, k.b}), 190) << "a white knob under the finger";
  // Inside the base, across from the knob: shaded against the frame before the press.
  const Vec2 base = ToPng(png, centre - Vec2(stick->radius * 0.6f, 0));
  const Pixel now = png.At(static_cast<int>(base.x), static_cast<int>(base.y));
  const Pixel was = before.At(static_cast<int>(base.x), static_cast<int>(base.y));
  EXPECT_GT((was.r + was.g + was.b) - (now.r + now.g + now.b), 60) << "the base is drawn";
  input.QueuePointerUp((press + Vec2(stick->radius * 0.8f, 0)) / size);
  Frames(2);
}

TEST_F(SlingShotTest, OnTheWinPanelTheSlingsControlsAreGone) {
  SlingBehaviour* sling = world.FindObjectOfType<SlingBehaviour>();
  ASSERT_NE(sling, nullptr);
  Ref<SceneObject> controls = sling->_controls;
  ASSERT_TRUE(controls && controls->activeSelf());
  ASSERT_TRUE(WinTheLevelWithTheBot()) << "the bot did not win level 9";
  Shot("sling_win_panel.png");
  EXPECT_TRUE(!controls || !controls->activeInHierarchy()) << "the stick's canvas would lie over the panel";
  std::vector<Joystick*> sticks;
  world.FindObjectsOfType(sticks);
  for (Joystick* stick : sticks) EXPECT_NE(stick, sling->_joystick.get());
}

}  // namespace
}  // namespace rd::app

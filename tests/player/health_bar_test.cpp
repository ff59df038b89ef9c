// The bars over the shipped enemies: they face the camera wherever it turns, empty towards
// the screen's left as the enemy's Health falls, and go with the enemy's death.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "player/health.h"
#include "tests/enemies/content_types.h"
#include "tests/levels/spine_test_support.h"

namespace rd {
namespace {

namespace fs = std::filesystem;

// Every enemy a level can hold; each carries its bar.
constexpr const char* kEnemies[] = {"enemy", "patrol_enemy", "chaser_enemy", "turner_enemy", "sling_enemy"};

// Runs the shipped templates inside a scene of the test's own. The content is copied to a
// temporary folder, so the scene files written here do not touch the real one.
class HealthBarTest : public ::testing::Test {
 protected:
  HealthBarTest() {
    test::RegisterContentTypes();
    // Without the environment variable the path is relative to the working directory, so the test
    // then has to run from the folder that holds "content".
    const char* content = std::getenv("RAGDASH_CONTENT");
    const fs::path templates = fs::path(content ? content : "content") / "templates";
    fs::create_directories(folder.path() / "templates");
    for (const auto& f : fs::directory_iterator(templates))
      fs::copy(f.path(), folder.path() / "templates" / f.path().filename());
    // Without the recursive option this copies the files directly in "assets" and leaves out its
    // subfolders.
    fs::copy(templates.parent_path() / "assets", folder.path() / "assets");
    folder.Put("build.json", R"({"scenes": ["s.json"]})");
    world.Service<Content>().SetFolder(folder.path().string());
  }

  // A main camera behind and above a 200-hit-point enemy of the template named.
  Scene& Load(const std::string& enemy) {
    // Overwrites the same s.json on each call, then starts scene 0 with it. The override fixes the
    // health at 200 whatever the template says, so 100 damage is half for each kind of enemy.
    folder.Put("s.json", R"({"name": "Bars", "objects": [
      {"name": "Main Camera", "position": [0, 6, -8], "rotation": [30, 0, 0],
       "components": [{"type": "Camera", "fields": {"isMain": true}}]},
      {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
       "components": [{"type": "BoxCollider"}]},
      {"instance": ")" + enemy + R"(", "name": "Foe", "position": [0, 0, 0],
       "overrides": [{"path": "", "type": "Health", "fields": {"_health": 200}}]}]})");
    return world.Service<SceneManager>().StartWith(0);
  }
  // Looks through the root objects alone and returns the first match, or nullptr, which the test
  // asserts against.
  static SceneObject* Find(const Scene& scene, const std::string& name) {
    for (const auto& r : scene.roots())
      if (r->name() == name) return r.get();
    return nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
  }

  // Members are destroyed in reverse order, so the world goes before the log capture and the
  // folder its content comes from.
  test::TempFolder folder;
  log::LogCapture log;
  World world;
};

TEST_F(HealthBarTest, EveryEnemysBarFacesTheCameraAfterItTurnsEmptiesLeftwardsAndGoesWithTheEnemy) {
  for (const char* name : kEnemies) {
    SCOPED_TRACE(name);
    Scene& scene = Load(name);
    SceneObject* foe = Find(scene, "Foe");
    SceneObject* cameraObject = Find(scene, "Main Camera");
    ASSERT_NE(foe, nullptr);
    ASSERT_NE(cameraObject, nullptr);
    SceneObject* bar = foe->FindChild("HealthBar");
    ASSERT_NE(bar, nullptr);
    Camera& camera = *cameraObject->GetComponent<Camera>();
    Frames(2);

    // The yaws lie on both sides of zero and beyond 180, and the pitch changes as well, so a bar
    // that kept its first orientation or followed just one axis would fail.
    for (const Vec3 euler : {Vec3(30, 0, 0), Vec3(45, 130, 0), Vec3(10, -70, 0), Vec3(60, 200, 0)}) {
      camera.transform().SetEulerAngles(euler);
      Frames(1);
      // The bar shares the camera's viewing direction instead of pointing at its position, which
      // keeps it flat on the screen even away from the centre.
      EXPECT_LT(AngleBetween(bar->transform().forward(), camera.transform().forward()), 0.01f)
          << "camera at " << euler.x << ", " << euler.y;
      // Matching forward directions leave the roll open; a bar turned over about that axis would
      // pass the check above.
      EXPECT_LT(AngleBetween(bar->transform().up(), kUp), 90.0f) << "upright, not upside down";
    }

    // Half the hit points: the fill reaches from the bar's left end to its middle, on screen.
    camera.transform().SetEulerAngles({30, 0, 0});
    auto* health = foe->GetComponent<Health>();
    health->ApplyDamage(100);
    Frames(1);
    SceneObject* fill = bar->FindChild("HealthFill");
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->activeInHierarchy());
    // Half the fill's world width along its own right axis, so that position minus and plus this
    // vector are its two ends.
    const Vec3 right = fill->transform().right() * (fill->transform().lossyScale().x * 0.5f);
    const float fillLeft = camera.WorldToViewportPoint(fill->transform().position() - right).x;
    const float fillRight = camera.WorldToViewportPoint(fill->transform().position() + right).x;
    const float middle = camera.WorldToViewportPoint(bar->transform().position()).x;
    // Viewport x grows from left to right. At 100 of 200 the fill has to start clearly left of the
    // bar's middle and end on it; a fill shrinking about its centre would end to the right of the
    // middle.
    EXPECT_LT(fillLeft, middle - 0.005f);
    EXPECT_NEAR(fillRight, middle, 1e-4f);

    // The second 100 takes the health from 100 to 0.
    health->ApplyDamage(100);
    Frames(1);
    EXPECT_FALSE(bar->activeInHierarchy()) << "the bar goes with the enemy's death";
  }
}

}  // namespace
}  // namespace rd

// The hazard and prop templates of the content folder load, run for a few seconds and
// behave as a level expects: traps hurt a player that walks into them, the watcher draws
// its fan, a crate breaks into pieces.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "enemies/destructible.h"
#include "enemies/enemy_provider.h"
#include "enemies/field_of_view.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "player/health.h"
#include "tests/enemies/content_types.h"
#include "tests/levels/spine_test_support.h"

namespace rd {
namespace {

namespace fs = std::filesystem;

// Each name goes into an "instance" entry of the scene that the first test writes, so that test
// covers a template only if it is listed here.
constexpr const char* kTemplates[] = {"saw_trap", "spin_trap", "laser_gate", "watcher", "wall",
                                      "destructible_crate", "crash_crate", "barrel"};

// Searches the root objects only and returns the first whose name matches exactly. An object
// nested under another is not found and gives null, so the tests assert on the result before using
// it.
SceneObject* Find(const Scene& scene, const std::string& name) {
  for (const auto& r : scene.roots())
    if (r->name() == name) return r.get();
  return nullptr;
}

// Runs the real templates inside throwaway levels: the constructor copies them to a temporary
// folder, and each test then writes its own scene there through Load. The content folder itself is
// only read.
class HazardTemplatesTest : public ::testing::Test {
 protected:
  HazardTemplatesTest() {
    test::RegisterContentTypes();
    // Without the variable, the path is relative to the working directory. The copies below throw
    // on failure, so a wrong folder fails the test before its body runs.
    const char* content = std::getenv("RAGDASH_CONTENT");
    templates = fs::path(content ? content : "content") / "templates";
    fs::create_directories(folder.path() / "templates");
    for (const auto& f : fs::directory_iterator(templates)) fs::copy(f.path(), folder.path() / "templates" / f.path().filename());
    // Without the recursive option, fs::copy takes the files directly inside assets but not those
    // of nested folders.
    fs::copy(templates.parent_path() / "assets", folder.path() / "assets");
    // The build list holds one scene, which is why Load can start index 0 whatever the test has
    // put into s.json.
    folder.Put("build.json", R"({"scenes": ["s.json"]})");
    world.Service<Content>().SetFolder(folder.path().string());
  }
  // Takes the entries as JSON objects separated by commas, with no comma after the last. They
  // follow the ground's own trailing comma, so an empty string would leave invalid JSON.
  Scene& Load(const std::string& objects) {
    // A ground of height 1 centred on y = -0.5 has its top at y = 0, the height the templates are
    // placed on; it reaches 20 units from the centre along x and z.
    folder.Put("s.json", R"({"name": "Hazards", "objects": [
      {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
       "components": [{"type": "BoxCollider"}]},)" + objects + "]}");
    return world.Service<SceneManager>().StartWith(0);
  }
  // A player-like body on the Player layer, moved kinematically.
  Rigidbody* Runner(Vec3 at) {
    SceneObject* o = world.CreateObject("Runner");
    o->set_layer(1);
    o->transform().SetLocalPosition(at);
    o->AddComponent<SphereCollider>()->set_radius(0.4f);
    auto* body = o->AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    // Points the fixture at the newest runner, so a test that loads several scenes in turn reads
    // the health of its current one.
    health = o->AddComponent<Health>();
    return body;
  }
  // Each step is 0.02 s, so 50 frames make one second of game time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02);
  }

  // Members are destroyed in reverse order: the world goes first, while the log capture and the
  // temporary folder it was set to still exist.
  fs::path templates;
  test::TempFolder folder;
  log::LogCapture log;
  World world;
  Health* health = nullptr;
};

TEST_F(HazardTemplatesTest, EveryTemplateLoadsAndRunsWithoutAFault) {
  std::string objects;
  // Eight templates 5 apart run from x = -16 to x = 19, which keeps the last one within the
  // ground's edge at 20.
  float x = -16;
  for (const char* name : kTemplates) {
    if (!objects.empty()) objects += ",";
    objects += R"({"instance": ")" + std::string(name) + R"(", "position": [)" + std::to_string(x) + ", 0, 10]}";
    x += 5;
  }
  Load(objects);
  Frames(200);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list. The same holds for the other tests that end this way.
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

TEST_F(HazardTemplatesTest, TrapsHurtAPlayerRunningThroughThem) {
  struct Case {
    const char* trap;
    float x;  // where the runner crosses, while the trap's hurting part is there
  };
  const Case cases[] = {{"spin_trap", 0}, {"laser_gate", 1}, {"saw_trap", 0}};
  for (const Case& c : cases) {
    Load(std::string(R"({"instance": ")") + c.trap + R"(", "position": [0, 0, 0]})");
    Rigidbody* runner = Runner({c.x, 0.5f, -1.5f});
    Frames(1);
    // A step of 0.1 per 0.02 s frame is a run of 5 units a second, so the crossing takes about 0.6
    // s.
    for (float z = -1.5f; z < 1.5f; z += 0.1f) {
      runner->MovePosition({c.x, 0.5f, z});
      Frames(1);
    }
    // An exact value, not a bound, so a second hit during the same crossing fails the test as well
    // as a missed one.
    EXPECT_EQ(health->HP(), 66) << c.trap;
    // rfind with position 0 can match only at the start, which makes this a prefix test on the
    // latest info line.
    EXPECT_EQ(log.info.back().rfind("[TRAP: Damage]  ", 0), 0u) << c.trap;
  }
}

TEST_F(HazardTemplatesTest, TheGamesPlayerIsHurtByATrapAndSeenByAWatcher) {
  Scene& scene = Load(R"({"instance": "dash_player", "name": "Player", "position": [0, 0, -2]},
                        {"instance": "spin_trap", "position": [0, 0, 0]},
                        {"instance": "watcher", "position": [0, 0.5, 6], "rotation": [0, 180, 0]})");
  SceneObject* player = Find(scene, "Player");
  ASSERT_NE(player, nullptr);
  auto* body = player->GetComponent<Rigidbody>();
  auto* hp = player->GetComponent<Health>();
  Frames(2);
  for (float z = -2; z <= 2; z += 0.1f) {
    body->MovePosition({0, 0, z});
    Frames(1);
  }
  // A bound here, unlike the exact 66 of the plain runner: being struck more than once also
  // passes.
  EXPECT_LE(hp->HP(), 66) << "the spinning bar hurts the player's trigger body";
  // The scene entry gives no name, so the object has to take "Watcher" from its template.
  SceneObject* watcher = Find(scene, "Watcher");
  ASSERT_NE(watcher, nullptr);
  auto* fov = watcher->GetComponent<FieldOfView>();
  bool seen = false;
  // Looks after every frame for up to 2 s and stops at the first sighting, since the player need
  // not be in view on any particular frame. A target counts only if it is the very body moved
  // above.
  for (int i = 0; i < 100 && !seen; ++i) {
    Frames(1);
    for (const auto& t : fov->visibleTargets) seen |= t.get() == body;
  }
  EXPECT_TRUE(seen) << "the watcher sees the player's body";
}

TEST_F(HazardTemplatesTest, TheWatcherDrawsItsFanAndTurns) {
  Scene& scene = Load(R"({"instance": "watcher", "id": "w", "position": [0, 0.5, 0]})");
  SceneObject* watcher = Find(scene, "Watcher");
  ASSERT_NE(watcher, nullptr);
  Frames(2);
  auto* fov = watcher->GetComponent<FieldOfView>();
  EXPECT_GT(fov->viewMesh.vertices.size(), 20u);
  const Quat start = watcher->transform().rotation();
  Frames(150);
  // Compares only the two end rotations, 3 s apart, so a watcher that had come back to its
  // starting angle would fail.
  EXPECT_GT(AngleBetween(start, watcher->transform().rotation()), 10);
}

TEST_F(HazardTemplatesTest, ACrateHitByTheRunnerBreaksIntoPieces) {
  int broken = 0;
  Connection c = Destructible::OnDestroed.Subscribe([&] { ++broken; });
  Load(R"({"instance": "destructible_crate", "position": [0, 0, 0]}, {"instance": "crash_crate", "position": [0, 0, 4]})");
  Rigidbody* runner = Runner({0, 0.5f, -3});
  // Undoes the kinematic setting made by Runner, and turns gravity off so that the now dynamic
  // body is not pulled down from y = 0.5 between moves.
  runner->set_isKinematic(false);
  runner->set_useGravity(false);
  Frames(5);
  for (float z = -3; z < 7; z += 0.1f) {
    runner->MovePosition({0, 0.5f, z});
    Frames(1);
  }
  // The run passes both crates, at z = 0 and z = 4, but only one is expected to raise the
  // Destructible event.
  EXPECT_EQ(broken, 1);
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

// The game's player runs through an enemy and a crate, whose hit boxes enclose the enemy's
// own muscles and the crate's pieces: each is hit once, through the physics world.
TEST_F(HazardTemplatesTest, TheGamesPlayerHitsAnEnemyAndACrateThroughTheirHitBoxes) {
  int dashed = 0;
  Connection c = EnemyProvider::OnDashed.Subscribe([&] { ++dashed; });
  Scene& scene = Load(R"({"instance": "dash_player", "name": "Player", "position": [0, 0, -3]},
                        {"instance": "enemy", "name": "Enemy", "position": [0, 0, 0]},
                        {"instance": "crate", "name": "Crate", "position": [0, 0, 4]})");
  SceneObject* player = Find(scene, "Player");
  SceneObject* enemy = Find(scene, "Enemy");
  SceneObject* crate = Find(scene, "Crate");
  ASSERT_TRUE(player && enemy && crate);
  auto* body = player->GetComponent<Rigidbody>();
  Health* enemyHealth = enemy->GetComponent<Health>();
  Health* crateHealth = crate->GetComponent<Health>();
  // Read from the crate instead of written as a number, so the test holds whatever health the
  // template gives it.
  const float crateStart = crateHealth->HP();
  // A few frames with the player still at a distance set the baseline, so a later hit can only
  // come from the run.
  Frames(5);
  EXPECT_EQ(dashed, 0) << "the enemy's own rig does not hit it";
  EXPECT_EQ(enemyHealth->HP(), 100);
  for (float z = -3; z <= 7; z += 0.1f) {
    body->MovePosition({0, 0, z});
    Frames(1);
  }
  EXPECT_EQ(dashed, 1) << "one launch hit on the enemy";
  EXPECT_LT(enemyHealth->HP(), 100);
  EXPECT_LT(crateHealth->HP(), crateStart) << "the crate was hit";
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

}  // namespace
}  // namespace rd

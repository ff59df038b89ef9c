// The shipped sling level (level 9 of the content folder, with its templates and assets)
// played through the states of the game flow, in the main scene built in code.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "enemies/enemies_types.h"
#include "feel/haptic_feedback.h"
#include "flow/game.h"
#include "flow/lose.h"
#include "flow/prepare.h"
#include "flow/win.h"
#include "platform/audio/audio_types.h"
#include "platform/haptics/haptics.h"
#include "platform/haptics/haptics_types.h"
#include "platform/input/input_types.h"
#include "platform/physics/collider.h"
#include "platform/ragdoll/register_ragdoll.h"
#include "platform/render/render_types.h"
#include "platform/ui/canvas.h"
#include "platform/ui/joystick.h"
#include "player/sling_player_provider.h"
#include "tests/flow/controller_fixture.h"
#include "ui/health_bar_ui.h"

namespace rd {
namespace {

namespace fs = std::filesystem;

class ShippedLevelTest : public test::ControllerTest {
 protected:
  ShippedLevelTest() {
    TypeRegistry& types = TypeRegistry::Global();
    RegisterInputTypes(types);
    RegisterHapticsTypes(types);
    RegisterRagdollTypes(types);
    RegisterRenderTypes(types);
    RegisterAudioTypes(types);
    RegisterEnemiesTypes(types);
    const char* shipped = std::getenv("RAGDASH_CONTENT");
    EXPECT_NE(shipped, nullptr) << "RAGDASH_CONTENT names the content folder";
    if (!shipped) return;
    fs::copy(shipped, content.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    content.Put("build.json", R"({"scenes": ["main.json", "scenes/level_9.json"]})");
    record().levelsData.LevelInfos = {LevelInfo{1}};
  }

  // The haptics of the game, as the main scene carries them.
  void AddHaptics() {
    SceneObject* o = world.CreateObject("Haptics");
    o->SetActive(false);
    auto* vibrations = o->AddComponent<VibrationActivator>();
    vibrations->_saveData = save.get();
    record().VibrationsEnabled = true;
    vibrations->_joystick = world.CreateObject("Joystick")->AddComponent<Joystick>();
    o->SetActive(true);
  }

  template <class T>
  void WaitFor() {
    ASSERT_TRUE(RunUntil([&] { return CurrentIs<T>() && !controller->switchUnderWay(); }))
        << "never reached " << T::kClassName;
  }

  std::vector<HealthBarUI*> HealthBars() const {
    std::vector<HealthBarUI*> bars;
    for (const auto& scene : world.scenes())
      for (const auto& root : scene->roots()) root->GetComponentsInChildren(bars, true);
    // The HUD's bars only: those over the enemies go with them.
    std::erase_if(bars, [](HealthBarUI* bar) { return Canvas::Of(bar->object()) == nullptr; });
    return bars;
  }
};

// The sling player carries the dash facade (so the flow places and carries it) with its dash
// control off: an armed startWithDash, on the first play or after a retry, must not launch it.
TEST_F(ShippedLevelTest, TheSlingLevelNeverDashesByItself) {
  settings->startWithDash = true;
  StartUp();
  ASSERT_NE(Player().GetComponent<SlingPlayerProvider>(), nullptr) << "level 9 is the sling level";
  for (const char* attempt : {"first play", "after a retry"}) {
    SCOPED_TRACE(attempt);
    const Vec3 start = Player().transform().position();
    controller->StartGame();
    ASSERT_TRUE(CurrentIs<Game>());
    EXPECT_TRUE(settings->startWithDash);
    EXPECT_FALSE(Player().dashBehaviour()->onDash());
    RunFor(1);
    EXPECT_LT(glm::distance(Player().transform().position(), start), 1e-3f) << "the player moved by itself";
    PlayerHealth().ApplyDamage(1e6f);
    WaitFor<Lose>();
    controller->NextGame();
    WaitFor<Prepare>();
  }
}

// The sling player's death is the sling player's: its own signal first, before anything of
// the body changes, one vibration, and no dash player's death.
TEST_F(ShippedLevelTest, TheSlingPlayersDeathRaisesItsOwnSignalFirstAndVibratesOnce) {
  AddHaptics();
  StartUp();
  controller->StartGame();
  Collider* collider = Player().GetComponent<Collider>();
  ASSERT_NE(collider, nullptr);
  int slingDied = 0, dashDied = 0;
  bool untouched = false;
  Connection a = SlingPlayerProvider::OnSlingPlayerDied.Subscribe([&] {
    ++slingDied;
    untouched = collider->enabled() && Player().dashBehaviour() && !Player().dashBehaviour()->enabled();
  });
  Connection b = DashPlayerProvider::OnPlayerDied.Subscribe([&] { ++dashDied; });
  const uint64_t requests = world.Service<Haptics>().requestCount();
  PlayerHealth().ApplyDamage(1e6f);
  EXPECT_EQ(slingDied, 1);
  EXPECT_EQ(dashDied, 0);
  EXPECT_TRUE(untouched) << "something reacted to the death before the sling player's signal";
  EXPECT_EQ(world.Service<Haptics>().requestCount(), requests + 1) << "one vibration";
  EXPECT_FALSE(collider->enabled());
  WaitFor<Lose>();
}

// The level's health bar lives on a canvas of the level scene: it shows during play only, and
// only once the player has been hurt; never over the start, lose or win panels.
TEST_F(ShippedLevelTest, TheHealthBarShowsOnlyDuringPlayOnceHurt) {
  StartUp();
  auto shown = [this] {
    const std::vector<HealthBarUI*> bars = HealthBars();
    EXPECT_FALSE(bars.empty()) << "the level has no health bar";
    bool all = !bars.empty();
    for (HealthBarUI* bar : bars) all = all && bar->object().activeInHierarchy();
    return all;
  };
  auto hidden = [this] {
    for (HealthBarUI* bar : HealthBars())
      if (bar->object().activeInHierarchy()) return false;
    return true;
  };
  EXPECT_TRUE(hidden()) << "over the start panel";
  controller->StartGame();
  EXPECT_TRUE(hidden()) << "while playing unhurt";
  PlayerHealth().ApplyDamage(1);
  EXPECT_TRUE(shown()) << "while playing, once hurt";
  PlayerHealth().ApplyDamage(1e6f);
  WaitFor<Lose>();
  EXPECT_TRUE(hidden()) << "over the lose panel";
  controller->NextGame();
  WaitFor<Prepare>();
  EXPECT_TRUE(hidden()) << "over the start panel of the retry";
  controller->StartGame();
  EXPECT_TRUE(hidden()) << "while playing the reloaded level unhurt";
  const float full = HealthBars().front()->_slider->value();
  PlayerHealth().ApplyDamage(1);
  EXPECT_TRUE(shown()) << "while playing again, once hurt";
  for (int sector = 0; sector < 8 && Sectors().ActiveSectorsCount() > 0; ++sector) {
    for (const Ref<DashTarget>& target : Sectors().CurrentSector().allDashTargets())
      if (Health* h = target ? target->GetComponent<Health>() : nullptr; h && h->HP() > 0) h->ApplyDamage(1e6f);
    RunUntil([&] { return !PlayerHealth().IsImmutable() || CurrentIs<Win>(); });
  }
  WaitFor<Win>();
  EXPECT_TRUE(hidden()) << "over the win panel";
  EXPECT_EQ(full, 1.0f);
}

}  // namespace
}  // namespace rd

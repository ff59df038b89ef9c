// What the counters make of real launch hits on sturdy enemies: the sector counter and the
// round's kills count each enemy once, at its death; the combo counts every strike.

#include <gtest/gtest.h>

#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/player_transporter.h"
#include "levels/save_data.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "player/player_kills_recorder.h"
#include "tests/player/combat_fixture.h"
#include "ui/combo_ui.h"
#include "ui/sector_enemies_count_ui.h"

namespace rd {
namespace {

// Builds two sectors, the first with two enemies and a crate, the second with one enemy, and
// connects the label, the kills recorder and the combo to them. Tests strike enemies by calling
// their trigger handler directly, so no physics step or frame is involved.
class KillCountingTest : public test::CombatTest {
 protected:
  KillCountingTest() {
    SceneObject* root = Add(Detached("Sectors", {0, 0, 0}));
    root->AddComponent<LevelSectorsProvider>();
    SceneObject* first = Add(Detached("Sector 1", {0, 0, 0}), root);
    first->AddComponent<LevelSector>();
    // With 200 health it takes two strikes to kill, where the plain enemy's 100 takes one. Its
    // trigger stays on after death, so a third strike can still reach the body.
    sturdy = MakeEnemy("Sturdy", {-2, 0, 0}, 200, 0, 10, 1, /*keepTrigger=*/true, first);
    plain = MakeEnemy("Plain", {2, 0, 0}, 100, 0, 10, 1, false, first);
    crate = MakeTarget("Crate", {0, 0, 3}, 100, true, first);  // a target, not an enemy
    SceneObject* second = Add(Detached("Sector 2", {0, 0, 20}), root);
    second->AddComponent<LevelSector>();
    // The only enemy of the second sector, which gives the "0/1" expected once the player moves
    // on.
    MakeEnemy("Next", {0, 0, 24}, 100, 0, 10, 1, false, second);

    auto* levels = Add(Detached("LevelProvider", {0, 0, 0}))->AddComponent<LevelProvider>();
    // The save data has to be in place before Setup is called on the provider.
    test::SetField(*levels, "_saveData", Ref<SaveData>(&save));
    levels->Setup();
    transporter = Add(Detached("Transporter", {0, 0, 0}))->AddComponent<PlayerTransporter>();
    kills = Add(Detached("Kills", {0, 0, 0}))->AddComponent<PlayerKillsRecorder>();

    SceneObject* hud = world.CreateObject("Play");
    // The HUD stays inactive while its components are added and their fields filled, and is
    // activated last, so none of them becomes active with a reference still empty.
    hud->SetActive(false);
    sectorLabel = world.CreateObject("Enemies", hud)->AddComponent<Text>();
    auto* counter = hud->AddComponent<SectorEnemiesCountUI>();
    counter->_liveEnemiesCountText = sectorLabel;
    counter->_levelProvider = levels;
    counter->_playerTransporter = transporter;
    auto* combo = hud->AddComponent<ComboUI>();
    combo->_timerSlider = world.CreateObject("Timer", hud)->AddComponent<Slider>();
    combo->_comboText = comboLabel = world.CreateObject("Combo", hud)->AddComponent<Text>();
    // No frames are stepped between the strikes, so this time does not run out and the combo keeps
    // growing.
    combo->_resetComboTime = 5;
    hud->SetActive(true);

    // Parked above the enemies until Strike moves it. It carries the Damaging component and stays
    // outside both sectors.
    auto launched = Detached("Launched", {0, 5, 0}, test::kPlayerLayer);
    launched->AddComponent<Rigidbody>()->set_isKinematic(true);
    body = launched->AddComponent<SphereCollider>();
    launched->AddComponent<Damaging>();
    Add(std::move(launched));
  }
  // The launched player enters the enemy's trigger.
  void Strike(const EnemyParts& e) {
    body->transform().SetPosition(e.object->transform().position() + Vec3(0, 1, -1));
    e.provider->OnTriggerEnter(*body);
  }

  SaveData save;
  EnemyParts sturdy, plain;
  SceneObject* crate = nullptr;
  PlayerTransporter* transporter = nullptr;
  PlayerKillsRecorder* kills = nullptr;
  Text* sectorLabel = nullptr;
  Text* comboLabel = nullptr;
  SphereCollider* body = nullptr;
};

TEST_F(KillCountingTest, ASturdyEnemyIsOneKillHoweverOftenItIsStruck) {
  // Two, not three: the crate sits under the same sector but is no enemy.
  EXPECT_EQ(sectorLabel->text, "0/2");
  crate->GetComponent<Health>()->ApplyDamage(100);  // broken first: no enemy of the count
  // The rows run in order on the same enemies, so each expected figure includes the strikes before
  // it. In the third row only the combo rises, from 2 to 3, as the sturdy enemy is already dead.
  const struct {
    const char* strike;
    const EnemyParts* enemy;
    const char* sector;
    int kills;
    const char* combo;
  } strikes[] = {
      {"the sturdy enemy's first hit", &sturdy, "0/2", 0, "1"},
      {"its second, which kills", &sturdy, "1/2", 1, "2"},
      {"its limp body hit again through the trigger left on", &sturdy, "1/2", 1, "3"},
      {"the other enemy, which clears the sector", &plain, "2/2", 2, "4"},
  };
  for (const auto& s : strikes) {
    Strike(*s.enemy);
    EXPECT_EQ(sectorLabel->text, s.sector) << s.strike;
    EXPECT_EQ(kills->Kills(), s.kills) << s.strike;
    EXPECT_EQ(comboLabel->text, s.combo) << s.strike << ": the combo counts every strike";
  }
  // Raised by hand in place of a real transition; the label must then show the second sector, with
  // nothing killed there yet.
  transporter->OnTransitionFadeIn.Raise();
  EXPECT_EQ(sectorLabel->text, "0/1");
}

}  // namespace
}  // namespace rd

// The sound cues: which signal plays which clip, the rising chain of money pickups, the saved
// sound and music switches, the hurt of a player and the alarm of a cone.

#include "feel/sound_cues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enemies/enemy_provider.h"
#include "enemies/money_stack.h"
#include "levels/player_transporter.h"
#include "levels/save_data.h"
#include "platform/audio/audio.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "player/dash_player_provider.h"
#include "player/health.h"
#include "player/sling_behaviour.h"
#include "player/sling_player_provider.h"
#include "tests/levels/spine_test_support.h"

namespace rd {
namespace {

// Stands in for the real output and writes each request to a vector it does not own. The Audio
// service takes over the backend, so the test keeps access to the results through the vector.
struct RecordingBackend : AudioBackend {
  std::vector<SoundRequest>* played;
  explicit RecordingBackend(std::vector<SoundRequest>* p) : played(p) {}
  void Play(const SoundRequest& r) override { played->push_back(r); }
};

// Wires a GameSounds with one source per cue and records what reaches the audio backend. The
// members are public because lambdas inside the test bodies reach them through a SoundCuesTest
// reference, which protected access would not allow from a derived test class.
class SoundCuesTest : public ::testing::Test {
 public:
  SoundCuesTest() {
    world.Service<AppPaths>().dataFolder = data.path().string();
    world.Service<Audio>().SetBackend(std::make_unique<RecordingBackend>(&played));
    button = world.CreateObject("StartButton")->AddComponent<Button>();
    transporter = world.CreateObject("Transporter")->AddComponent<PlayerTransporter>();
    SceneObject* o = world.CreateObject("Sound");
    // Kept inactive until the record, the transporter, the buttons and the sources are set, so
    // that activation sees them complete.
    o->SetActive(false);
    sounds = o->AddComponent<GameSounds>();
    sounds->_saveData = &save;
    sounds->_transporter = transporter;
    sounds->_uiButtons.emplace_back(button);
    // Each source gets a clip name of its own, so the recorded name tells which field was played.
    sounds->_dashSound = Source(o, "dash");
    sounds->_killSound = Source(o, "kill");
    sounds->_moneySound = Source(o, "money");
    sounds->_clickSound = Source(o, "click");
    sounds->_playerDiedSound = Source(o, "death");
    sounds->_transitionSound = Source(o, "whoosh");
    o->SetActive(true);
  }

  SoundSource* Source(SceneObject* parent, const char* clip) {
    auto* s = world.CreateObject(clip, parent)->AddComponent<SoundSource>();
    s->clip = clip;
    return s;
  }

  std::vector<std::string> Clips() const {
    std::vector<std::string> out;
    for (const SoundRequest& r : played) out.push_back(r.clip);
    return out;
  }

  // Steps whole frames of 10 ms. The small margin keeps a rounding error in the summed time from
  // adding one frame too many.
  void Wait(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.01) world.Step(0.01);
  }

  test::TempFolder data;
  World world;
  SaveData save;
  std::vector<SoundRequest> played;
  Button* button = nullptr;
  PlayerTransporter* transporter = nullptr;
  GameSounds* sounds = nullptr;
};

// The silent rows matter as much as the others: a hit that does not kill and a stack that is only
// thrown must not borrow the sound of the kill or the pickup.
TEST_F(SoundCuesTest, EachGameWideMomentPlaysItsClipOnce) {
  struct Case {
    const char* what;
    std::function<void(SoundCuesTest&)> fire;
    const char* clip;  // null: silent
  };
  const Case cases[] = {
      {"a dash", [](auto&) { DashPlayerProvider::OnPlayerDashed.Raise(); }, "dash"},
      {"a sling launch", [](auto&) { SlingBehaviour::OnSlingBegin.Raise(); }, "dash"},
      {"a kill", [](auto&) { EnemyProvider::OnKilled.Raise(); }, "kill"},
      {"a launch hit that does not kill", [](auto&) { EnemyProvider::OnDashed.Raise(); }, nullptr},
      {"a money stack reaching the player", [](auto&) { MoneyStack::OnMoneyStackCollected.Raise(); }, "money"},
      {"a money stack thrown", [](auto&) { MoneyStack::OnMoneyStackAppend.Raise(10); }, nullptr},
      {"the dash player's death", [](auto&) { DashPlayerProvider::OnPlayerDied.Raise(); }, "death"},
      {"the sling player's death", [](auto&) { SlingPlayerProvider::OnSlingPlayerDied.Raise(); }, "death"},
      {"a sector transition", [](auto& t) { t.transporter->OnTransitionBegin.Raise(); }, "whoosh"},
      {"a listed button", [](auto& t) { t.button->Click(); }, "click"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before the wait and not after it, so a clip that sounds late from the previous case
    // is caught here.
    played.clear();
    Wait(1);  // apart from the last money pickup
    c.fire(*this);
    if (c.clip)
      EXPECT_THAT(Clips(), testing::ElementsAre(c.clip));
    else
      EXPECT_THAT(Clips(), testing::IsEmpty());
  }
  sounds->object().SetActive(false);
  played.clear();
  // The same signals are raised again without clearing in between, so one clip from one case is
  // enough to fail.
  for (const Case& c : cases) c.fire(*this);
  EXPECT_THAT(Clips(), testing::IsEmpty()) << "an inactive GameSounds listens to nothing";
}

TEST_F(SoundCuesTest, MoneyPickupsRiseASemitoneEachAlongAQuickChainAndStartLowAfterAPause) {
  // The cap is set to 3 so that the chain can run past it within a few pickups.
  sounds->_moneyChainSteps = 3;
  // The 0.1 s between pickups is short enough to keep the chain going.
  const auto pickup = [&] {
    MoneyStack::OnMoneyStackCollected.Raise();
    Wait(0.1);
  };
  // These count 1 to 4 and play at pitch 1, step, step squared and step cubed, which is the cap.
  for (int i = 0; i < 4; ++i) pickup();
  // Three stacks landing in one frame sound once and still count along the chain.
  MoneyStack::OnMoneyStackCollected.Raise();
  // The first of the three plays the fifth sound. This one and the next add to the count only,
  // giving 4 + 3 = 7.
  MoneyStack::OnMoneyStackCollected.Raise();
  MoneyStack::OnMoneyStackCollected.Raise();
  EXPECT_EQ(sounds->moneyChain(), 7);
  // Waits just longer than the allowed gap, so the next pickup starts a new chain at count 1 and
  // pitch 1.
  Wait(sounds->_moneyChainGap + 0.1);
  pickup();
  EXPECT_EQ(sounds->moneyChain(), 1);
  // Four single pickups, one sound for the group of three and one after the pause.
  ASSERT_EQ(played.size(), 6u);
  const float step = sounds->_moneyPitchStep;
  // The fifth value repeats the fourth because the pitch stops rising after three steps.
  const float expected[] = {1, step, step * step, step * step * step, step * step * step, 1};
  for (size_t i = 0; i < played.size(); ++i) EXPECT_NEAR(played[i].pitch, expected[i], 1e-4f) << "pickup " << i;
}

TEST_F(SoundCuesTest, TheSwitchesAreSavedAndSilenceTheSoundOrTheMusicOfThisRun) {
  Audio& audio = world.Service<Audio>();
  sounds->DisableSound();
  EXPECT_FALSE(data.Json(SaveData::kSaveFileName)["SoundEnabled"].get<bool>());
  // Saving one switch must leave the other as it was, and a new record starts with music on.
  EXPECT_TRUE(data.Json(SaveData::kSaveFileName)["MusicEnabled"].get<bool>());
  EnemyProvider::OnKilled.Raise();
  EXPECT_TRUE(played.empty()) << "no one-shot plays while sound is off";
  EXPECT_EQ(audio.CountOf("kill"), 1u) << "but it is still recorded";

  audio.PlayMusic("music_play");
  Wait(1);
  EXPECT_GT(audio.musicGain(), 0.9f) << "sound off leaves the music";
  sounds->DisableMusic();
  // Gives the gain a second to fall to 0, after which no track counts as playing.
  Wait(1);
  EXPECT_FALSE(data.Json(SaveData::kSaveFileName)["MusicEnabled"].get<bool>());
  EXPECT_EQ(audio.musicGain(), 0);
  EXPECT_EQ(audio.musicPlaying(), "");

  sounds->EnableSound();
  sounds->EnableMusic();
  EnemyProvider::OnKilled.Raise();
  Wait(1);
  // Only the kill raised after enabling is heard; the one from the silent period is not played
  // late.
  EXPECT_EQ(played.size(), 1u);
  // The track comes back without a second PlayMusic call, so the request survives being switched
  // off.
  EXPECT_EQ(audio.musicPlaying(), "music_play");
  EXPECT_GT(audio.musicGain(), 0.9f);

  // A record loaded later (another save file) brings its own switches.
  save.saveDataWrapper.SoundEnabled = false;
  // No switch operation is called here: the changed field reaches the audio service through the
  // record's update event.
  save.SaveDataUpdate.Raise(save);
  EXPECT_FALSE(audio.soundEnabled());
}

TEST_F(SoundCuesTest, APlayerSoundsHurtOnADamageItSurvivesOnly) {
  SceneObject* player = world.CreateObject("Player");
  player->SetActive(false);
  auto* health = player->AddComponent<Health>();
  auto* hurt = player->AddComponent<PlayerHurtSound>();
  hurt->_health = health;
  hurt->_hurtSound = Source(player, "hurt");
  player->SetActive(true);
  // The three calls cover a survived hit, a negative amount that heals and a deadly hit, in that
  // order, because nothing can be survived after the last one.
  health->ApplyDamage(30);
  health->ApplyDamage(-10);  // a heal
  health->ApplyDamage(1e6f);
  EXPECT_THAT(Clips(), testing::ElementsAre("hurt")) << "the death and the heal are not hurts";
}

// A cone whose sight the test sets by hand: its own search stays off.
class ConeAlarmTest : public SoundCuesTest {
 protected:
  ConeAlarmTest() {
    SceneObject* cone = world.CreateObject("Cone");
    // This object is never activated, so the list of visible targets changes only through Sees.
    cone->SetActive(false);
    fov = cone->AddComponent<FieldOfView>();
    SceneObject* o = world.CreateObject("Watcher");
    o->SetActive(false);
    alarm = o->AddComponent<ConeAlarmSound>();
    alarm->_fov = fov;
    alarm->_alarmSound = Source(o, "alarm");
    // Fixed at one second, since the times in the step table are chosen around it.
    alarm->_minInterval = 1;
    o->SetActive(true);
    body = world.CreateObject("Player")->AddComponent<Rigidbody>();
  }
  void Sees(bool yes) {
    fov->visibleTargets.clear();
    if (yes) fov->visibleTargets.emplace_back(body);
  }

  FieldOfView* fov = nullptr;
  ConeAlarmSound* alarm = nullptr;
  Rigidbody* body = nullptr;
};

// The first alarm sounds at 0.5 s and the second at 3.1 s. The sighting at 3.3 s comes 0.2 s after
// that alarm and stays silent, while the one at 4.6 s comes 1.5 s after it and sounds.
TEST_F(ConeAlarmTest, SoundsWhenTheConeStartsSeeingAndNotMoreThanOnceASecond) {
  struct Step {
    bool sees;
    double seconds;
    size_t alarms;  // heard so far
  };
  const Step steps[] = {
      {false, 0.5, 0}, {true, 0.5, 1},   // spotted
      {true, 2, 1},                      // still seen: no new alarm
      {false, 0.1, 1}, {true, 0.1, 2},   // lost and spotted again after a second
      {false, 0.1, 2}, {true, 0.1, 2},   // on the edge of the cone: too soon
      {false, 1.2, 2}, {true, 0.1, 3},
  };
  // The steps build on each other and the record is not cleared, so `alarms` is a running total
  // and the rows cannot be reordered.
  for (const Step& s : steps) {
    Sees(s.sees);
    Wait(s.seconds);
    EXPECT_EQ(played.size(), s.alarms) << "sees " << s.sees;
  }
}

}  // namespace
}  // namespace rd

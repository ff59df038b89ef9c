// DamageFeedback: a hit on the placed player flashes the vignette red and back on real time,
// shakes the camera and vibrates while the saved switch allows; healing and hits on others
// give nothing, and a newly placed player is followed.

#include "feel/damage_feedback.h"

#include <gtest/gtest.h>

#include "levels/save_data.h"
#include "platform/camera/camera_shake.h"
#include "platform/core/world.h"
#include "platform/haptics/haptics.h"
#include "platform/ui/image.h"
#include "player/health.h"
#include "player/player_provider.h"

namespace rd {
namespace {

// Five of these frames make the 0.05 s in which the flash rises to its peak.
constexpr double kFrame = 1.0 / 100;

class DamageFeedbackTest : public ::testing::Test {
 public:
  DamageFeedbackTest() {
    world.clock().physicsStep = 1000;  // only frames matter here
    player = NewPlayer("Player");
    SceneObject* vignette = world.CreateObject("DamageVignette");
    vignette->SetActive(false);
    // Two different alphas show that each edge keeps its own peak and is not driven to one shared
    // value.
    for (float alpha : {0.4f, 0.2f}) {
      Image* edge = world.CreateObject("Edge", vignette)->AddComponent<Image>();
      edge->color = Color{1, 0, 0, alpha};
      edges.push_back(edge);
    }
    feedback = vignette->AddComponent<DamageFeedback>();
    feedback->_saveData = &save;
    feedback->_flashInTime = 0.05f;
    feedback->_flashOutTime = 0.4f;
    save.saveDataWrapper.VibrationsEnabled = true;
    // Activated only after the save data and the flash times are set. The frame that follows lets
    // the feedback pick up the placed player before a test deals any damage.
    vignette->SetActive(true);
    world.Step(kFrame);
  }
  // The player reference is static and outlives the fixture's world, so it is emptied here to keep
  // one test's player from reaching the next.
  ~DamageFeedbackTest() override { PlayerProvider::playerTransform.reset(); }

  Health* NewPlayer(const char* name) {
    SceneObject* o = world.CreateObject(name);
    Health* health = o->AddComponent<Health>();
    // Makes the new object the placed player at once, but the feedback notices the change only in
    // a later frame, so a step must come before the hit.
    PlayerProvider::playerTransform = &o->transform();
    return health;
  }
  void Seconds(double s) {
    for (double t = 0; t < s - 1e-9; t += kFrame) world.Step(kFrame);
  }
  size_t Haptics() { return world.Service<rd::Haptics>().history().size(); }
  size_t Shakes() { return CameraShake::Instance(world).activeShakes(); }

  World world;
  SaveData save;
  Health* player = nullptr;
  std::vector<Image*> edges;
  DamageFeedback* feedback = nullptr;
};

TEST_F(DamageFeedbackTest, AHitFlashesTheEdgesRedAndBackOnRealTimeWithAShakeAndAVibration) {
  EXPECT_EQ(edges[0]->color.a, 0) << "clear before any hit";
  player->ApplyDamage(10);
  EXPECT_EQ(Shakes(), 1u);
  EXPECT_EQ(Haptics(), 1u);
  world.clock().timeScale = 0.05f;  // the slow motion of a hit does not stretch the flash
  Seconds(0.05);
  EXPECT_NEAR(feedback->Intensity(), 1, 0.01f);
  EXPECT_NEAR(edges[0]->color.a, 0.4f, 0.01f) << "each edge at its own alpha at the peak";
  EXPECT_NEAR(edges[1]->color.a, 0.2f, 0.01f);
  // The flash rises for 0.05 s and fades for 0.4 s. After 0.2 s of fading half the intensity is
  // left, so the first edge shows 0.4 * 0.5 = 0.2, and another 0.25 s passes the end.
  Seconds(0.2);
  EXPECT_NEAR(edges[0]->color.a, 0.4f * 0.5f, 0.02f) << "half way out";
  Seconds(0.25);
  EXPECT_EQ(edges[0]->color.a, 0);
  EXPECT_EQ(edges[1]->color.a, 0);
}

TEST_F(DamageFeedbackTest, NothingButALossOfTheFollowedPlayersHitPointsIsFelt) {
  struct Case {
    const char* name;
    // The lambdas reach the fixture through a reference to the base class, which C++ allows from a
    // derived test only for public members, so the fixture's members are public.
    void (*act)(DamageFeedbackTest&);
  };
  const Case cases[] = {
      {"Healing", [](DamageFeedbackTest& t) { t.player->ApplyDamage(-10); }},
      {"AHitWhileImmune",
       [](DamageFeedbackTest& t) {
         t.player->SetImmutable(true);
         t.player->ApplyDamage(10);
         // All cases use the same player, so the immunity is lifted again before the next one.
         t.player->SetImmutable(false);
       }},
      {"AHitOnSomeoneElse",
       [](DamageFeedbackTest& t) { t.world.CreateObject("Enemy")->AddComponent<Health>()->ApplyDamage(10); }},
  };
  for (const Case& c : cases) {
    c.act(*this);
    Seconds(0.05);
    EXPECT_EQ(feedback->Intensity(), 0) << c.name;
    EXPECT_EQ(Shakes(), 0u) << c.name;
    EXPECT_EQ(Haptics(), 0u) << c.name;
  }
}

TEST_F(DamageFeedbackTest, TheVibrationFollowsTheSavedSwitchAndTheFlashDoesNot) {
  // Changed after the feedback was set up, so the switch has to be read at the time of the hit.
  save.saveDataWrapper.VibrationsEnabled = false;
  player->ApplyDamage(10);
  EXPECT_EQ(Haptics(), 0u);
  EXPECT_EQ(Shakes(), 1u);
  Seconds(0.05);
  EXPECT_GT(feedback->Intensity(), 0.9f);
}

TEST_F(DamageFeedbackTest, ANewlyPlacedPlayerIsFollowedAndTheOldOneNoLonger) {
  Health* old = player;
  Health* next = NewPlayer("NextPlayer");
  world.Step(kFrame);
  old->ApplyDamage(10);
  EXPECT_EQ(Shakes(), 0u) << "the last level's player";
  next->ApplyDamage(10);
  EXPECT_EQ(Shakes(), 1u);
  // The frame after this runs with the followed player gone and no new one placed. The feedback
  // must get through it and still follow the third player, whose hit brings the count to two.
  world.Destroy(&next->object());
  world.Step(kFrame);
  Health* third = NewPlayer("ThirdPlayer");
  world.Step(kFrame);
  third->ApplyDamage(10);
  EXPECT_EQ(Shakes(), 2u);
}

}  // namespace
}  // namespace rd

// SlingHint: the main scene's hint reads the sling's words while a sling player is in its
// level and its own once it goes; a scene without the hint logs the fault and goes on.

#include "player/sling_hint.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace rd {
namespace {

TEST(SlingHintTest, TheHintReadsTheSlingsWordsWhileASlingPlayerIsInPlay) {
  World world;
  SceneObject* panel = world.CreateObject("PlayPanel");
  Text* hint = world.CreateObject("Hint", panel)->AddComponent<Text>();
  hint->text = "Tap to dash";
  Text* other = world.CreateObject("Money", panel)->AddComponent<Text>();
  other->text = "0";
  panel->SetActive(false);  // the play panel is closed while a level loads
  SceneObject* player = world.CreateObject("SlingPlayer");
  player->SetActive(false);
  SlingHint* sling = player->AddComponent<SlingHint>();
  player->SetActive(true);
  EXPECT_EQ(hint->text, sling->_text);
  EXPECT_EQ(other->text, "0");
  player->SetActive(false);
  EXPECT_EQ(hint->text, "Tap to dash") << "a dash level after the sling level";
  player->SetActive(true);
  world.Destroy(player);
  world.Step(0.02);
  EXPECT_EQ(hint->text, "Tap to dash") << "the sling level unloaded";
}

TEST(SlingHintTest, ASceneWithoutTheHintIsAFaultOfTheDataThatIsLoggedOnce) {
  World world;
  log::LogCapture log;
  SceneObject* player = world.CreateObject("SlingPlayer");
  player->SetActive(false);
  player->AddComponent<SlingHint>()->_hintName = "Tip";
  player->SetActive(true);
  player->SetActive(false);
  player->SetActive(true);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("SlingPlayer"), std::string::npos) << log.errors[0];
}

}  // namespace
}  // namespace rd

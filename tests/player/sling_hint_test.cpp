// SlingHint: the main scene's hint reads the sling's words while a sling player is in its
// level and its own once it goes; a scene without the hint logs the fault and goes on.

#include "player/sling_hint.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "tests/levels/spine_test_support.h"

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
  world.Step(0.02);
  player->SetActive(false);
  player->SetActive(true);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("SlingPlayer"), std::string::npos) << log.errors[0];
}

// A level started on its own hands over to the main scene in its first frame; the main scene
// loads the level again, and only that copy meets the hint.
TEST(SlingHintTest, ALevelReplacedInItsFirstFrameLogsNothing) {
  test::TempFolder content;
  test::WriteLevelContent(content, 1);
  World world;
  world.Service<Content>().SetFolder(content.path().string());
  log::LogCapture log;
  world.CreateObject("SlingPlayer")->AddComponent<SlingHint>();
  world.Service<SceneManager>().LoadScene(0);
  world.Step(0.02);
  EXPECT_TRUE(log.errors.empty()) << log.errors[0];
}

}  // namespace
}  // namespace rd

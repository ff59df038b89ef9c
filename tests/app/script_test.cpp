/*
 * Checks the script and launcher layer from text up to a running game. Script text is parsed into
 * commands, a runner plays them against a clock into a target, and the target is first a recorder
 * and later the real game world. The launcher tests feed argument arrays to the option parser and
 * compare its defaults and usage text. The last fixture loads the game without a window, and its
 * tests tap normalised points and step the world by hand, since input shows its effect only once
 * frames have run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/launcher.h"
#include "app/script.h"
#include "app/script_target.h"
#include "app/types.h"
#include "flow/game.h"
#include "flow/game_behaviour.h"
#include "flow/prepare.h"
#include "platform/camera/camera.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/random/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "player/dash_player_provider.h"
#include "ui/hand.h"

namespace rd::app {
namespace {

TEST(ScriptTest, ParsesEveryCommandAndSkipsCommentsAndBlankLines) {
  Script s;
  auto err = ParseScript("s.txt",
                         "# a bot\n"
                         "wait 0.5\n"
                         "\n"
                         "tap   # the centre\n"
                         "tap 0.25 0.75\n"
                         "press StartGame\n"
                         "hold 0 1\n"
                         "release\n"
                         "key Space\n"
                         "screenshot after-tap.png\n"
                         "quit\n",
                         s);
  ASSERT_FALSE(err) << *err;
  // Eleven lines go in; the comment line and the blank one yield no command, so nine remain.
  ASSERT_EQ(s.commands.size(), 9u);
  using K = ScriptCommand::Kind;
  EXPECT_EQ(s.commands[0].kind, K::Wait);
  EXPECT_FLOAT_EQ(s.commands[0].seconds, 0.5f);
  // A bare tap falls back to the middle of the screen, 0.5.
  EXPECT_FLOAT_EQ(s.commands[1].x, 0.5f);
  EXPECT_FLOAT_EQ(s.commands[2].x, 0.25f);
  EXPECT_FLOAT_EQ(s.commands[2].y, 0.75f);
  EXPECT_EQ(s.commands[3].name, "StartGame");
  EXPECT_EQ(s.commands[3].line, 6);
  EXPECT_EQ(s.commands[7].kind, K::Screenshot);
  EXPECT_EQ(s.commands[7].name, "after-tap.png");
  EXPECT_EQ(s.commands[8].kind, K::Quit);
}

TEST(ScriptTest, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"jump\n", "s.txt:1: unknown command \"jump\""},
      {"wait\n", "s.txt:1: usage: wait SECONDS"},
      {"\nwait -1\n", "s.txt:2: wait takes a number of seconds >= 0"},
      {"wait soon\n", "s.txt:1: wait takes a number"},
      {"tap 1.5 0.5\n", "s.txt:1: screen point 1.5 0.5 is outside 0..1"},
      {"tap 0.5\n", "s.txt:1: usage: tap [X Y]"},
      {"hold a b\n", "s.txt:1: expected two numbers"},
      {"press\n", "s.txt:1: usage: press NAME"},
      {"quit now\n", "s.txt:1: usage: quit"},
      {"screenshot\n", "s.txt:1: usage: screenshot NAME"},
  };
  for (const Case& c : cases) {
    Script s;
    auto err = ParseScript("s.txt", c.text, s);
    ASSERT_TRUE(err) << c.text;
    // Searches for a substring, so an expected text may be just the start of the message, as with
    // "wait takes a number".
    EXPECT_NE(err->find(c.expected), std::string::npos) << *err;
  }
}

// Stands in for the game and logs each call in order as text. Hold drops its coordinates, so a
// test can only see that it happened. Clearing pressWorks makes Press report that no button was
// found, though the call is still logged.
struct Recorder : ScriptTarget {
  std::vector<std::string> calls;
  bool pressWorks = true;
  void Tap(float x, float y) override { calls.push_back("tap " + std::to_string(x) + " " + std::to_string(y)); }
  void Hold(float, float) override { calls.push_back("hold"); }
  void Release() override { calls.push_back("release"); }
  void Key(const std::string& n) override { calls.push_back("key " + n); }
  bool Press(const std::string& n) override {
    calls.push_back("press " + n);
    return pressWorks;
  }
};

TEST(ScriptTest, RunnerWaitsRealTimeBetweenCommands) {
  Script s;
  ASSERT_FALSE(ParseScript("s.txt", "key A\nwait 0.1\nkey B\nwait 0.1\n", s));
  ScriptRunner r(std::move(s));
  Recorder rec;
  // Advance takes the clock's reading, not the time since the last call. It runs commands until a
  // wait is pending, so "key A" goes out at once and "key B" is held until the clock reaches about
  // 0.1.
  EXPECT_EQ(r.Advance(0.0, rec), ScriptRunner::State::Running);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"key A"}));
  EXPECT_EQ(r.Advance(0.05, rec), ScriptRunner::State::Running);
  EXPECT_EQ(rec.calls.size(), 1u);
  // Six frames of 1/60 s sum to a hair under 0.1 s; that still counts as elapsed.
  double t = 0;
  for (int i = 0; i < 6; ++i) t += 1.0 / 60;
  EXPECT_EQ(r.Advance(t, rec), ScriptRunner::State::Running);
  EXPECT_EQ(rec.calls.back(), "key B");
  // The second wait began at about 0.1, so it is over at 0.2; a script that ends in a wait
  // finishes only when that wait has passed.
  EXPECT_EQ(r.Advance(0.2, rec), ScriptRunner::State::Finished);
}

TEST(ScriptTest, PressWithoutAButtonFailsNamingTheLine) {
  Script s;
  ASSERT_FALSE(ParseScript("bot.txt", "wait 0\npress Nope\n", s));
  ScriptRunner r(std::move(s));
  Recorder rec;
  rec.pressWorks = false;
  // Even a wait of zero ends the current call, so the press is reached only by the second Advance,
  // with the clock unchanged.
  EXPECT_EQ(r.Advance(0, rec), ScriptRunner::State::Running);
  EXPECT_EQ(r.Advance(0, rec), ScriptRunner::State::Failed);
  EXPECT_EQ(r.error(), "bot.txt:2: no active button bound to or named \"Nope\"");
}

TEST(LauncherArgsTest, ParsesOptionsAndRejectsBadOnes) {
  const char* good[] = {"ragdash", "--headless", "--scene", "Main", "--seed", "42", "--dt", "0.02", "--max-seconds", "3"};
  Options o;
  // The count includes the program name, and a set result means an error, as with ParseScript.
  ASSERT_FALSE(ParseArgs(10, good, o));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "Main");
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_DOUBLE_EQ(o.dt, 0.02);
  EXPECT_DOUBLE_EQ(*o.maxSeconds, 3);
  // Each row has three slots; an empty last one marks a flag passed without a value. The final row
  // pairs two flags that are accepted singly but exclude each other.
  const char* bad[][3] = {{"ragdash", "--dt", "0"},       {"ragdash", "--seed", "-1"},    {"ragdash", "--frobnicate", ""},
                          {"ragdash", "--width", "50"},   {"ragdash", "--height", "x"},   {"ragdash", "--max-seconds", "-2"},
                          {"ragdash", "--headless", "--window"}};
  for (auto& args : bad) {
    Options p;
    EXPECT_TRUE(ParseArgs(args[2][0] ? 3 : 2, args, p)) << args[1] << " " << args[2];
  }
}

TEST(LauncherArgsTest, WindowFlagsHelpAndTheDefaultsHelpShows) {
  const char* window[] = {"ragdash", "--window", "--width", "720", "--height", "1280", "--screenshot", "last.png", "--dt", "0.05"};
  Options o;
  ASSERT_FALSE(ParseArgs(10, window, o));
  EXPECT_TRUE(o.window);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.screenshot, "last.png");
  // dtGiven tells a step set on the command line from the default one, which the value of dt alone
  // could not.
  EXPECT_TRUE(o.dtGiven);
  Options d;
  const char* none[] = {"ragdash"};
  ASSERT_FALSE(ParseArgs(1, none, d));
  EXPECT_FALSE(d.dtGiven);
  EXPECT_FALSE(d.help);
  const char* help[] = {"ragdash", "--help"};
  Options h;
  ASSERT_FALSE(ParseArgs(2, help, h));
  EXPECT_TRUE(h.help);
  // Every flag is listed, with the defaults that have a value.
  const std::string usage = Usage();
  for (const char* flag : {"--headless", "--window", "--width", "--height", "--content", "--data-dir", "--scene", "--seed",
                           "--dt", "--script", "--max-seconds", "--screenshot"})
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
  EXPECT_NE(usage.find("=540"), std::string::npos);
  EXPECT_NE(usage.find("=960"), std::string::npos);
  EXPECT_NE(usage.find("never ends"), std::string::npos);
}

// The shipped game, headless, driven by a script's taps at normalised points.
class ScriptedGameTest : public testing::Test {
 protected:
  // The paths must be set before the scene starts, as loading reads from them. The data folder
  // carries the process id, so parallel runs do not share saves, and it is emptied first in case
  // an earlier run left files under the same id.
  void SetUp() override {
    RegisterAllTypes();
    Random::Shared().Seed(1);
    data_ = std::filesystem::temp_directory_path() / ("rd_script_game_" + std::to_string(::getpid()));
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    AppPaths& paths = world.Service<AppPaths>();
    const char* content = std::getenv("RAGDASH_CONTENT");
    paths.contentFolder = content ? content : "content";
    paths.dataFolder = data_.string();
    world.Service<SceneManager>().StartWith(0);
    Frames(60);  // the level loads on a later frame
    // Subscribed after the loading frames, so dashes counts only what happens from the test body
    // on.
    dashed_ = DashPlayerProvider::OnPlayerDashed.Subscribe([this] { ++dashes; });
  }
  void TearDown() override { std::filesystem::remove_all(data_); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
  }
  // Looked up afresh on each call because the state changes during play. A null result makes the
  // callers' dynamic_cast null too, so their assertion fails instead of crashing.
  GameState* State() {
    auto* game = world.FindObjectOfType<GameBehaviour>();
    return game ? game->currentState() : nullptr;
  }
  // The normalised centre of the active button bound to `op`.
  Vec2 CentreOf(const char* op) {
    Button* b = world.Service<UiSystem>().FindButtonBoundTo(op);
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
    // and the screen's centre is returned to let the test go on.
    EXPECT_NE(b, nullptr) << "no button bound to " << op;
    if (!b) return Vec2{0.5f};
    Input& input = world.Service<Input>();
    // Divides pixels by the screen size per axis: a centre at (270, 240) on a 540 by 960 screen
    // becomes (0.5, 0.25), the form Tap takes.
    return b->GetComponent<RectTransform>()->ScreenRect(input.screenSize()).center() / input.screenSize();
  }

  World world;
  // Built from world, so it has to be declared after it.
  WorldScriptTarget script{world};
  int dashes = 0;

 private:
  std::filesystem::path data_;
  // Its callback writes to dashes through this; being declared last, it is destroyed before the
  // counter and the world.
  Connection dashed_;
};

TEST_F(ScriptedGameTest, ATapOnStartStartsThePlayWithoutADashAndTheNextTapDashes) {
  ASSERT_NE(dynamic_cast<Prepare*>(State()), nullptr);
  const Vec2 start = CentreOf("StartGame");
  script.Tap(start.x, start.y);  // press and release in one frame
  Frames(10);
  ASSERT_NE(dynamic_cast<Game*>(State()), nullptr) << "the tap did not click start";
  EXPECT_EQ(dashes, 0) << "the tap on the start button also dashed";
  script.Tap(0.5f, 0.6f);
  Frames(2);
  // The count runs on from the start tap, so exactly one also shows that no late dash came from
  // that first tap.
  EXPECT_EQ(dashes, 1) << "a tap on the game did not dash";
}

// The hand stands where the finger is: one screen for the pointer, the camera and the UI.
TEST_F(ScriptedGameTest, TheHandStandsOnTheFingersPoint) {
  auto* hand = world.FindObjectOfType<Hand>();
  ASSERT_NE(hand, nullptr);
  ASSERT_NE(Camera::Main(world), nullptr);
  // Two points apart on both axes, so a hand that stayed where the first tap put it would fail on
  // the second.
  for (Vec2 at : {Vec2{0.2f, 0.3f}, Vec2{0.5f, 0.9f}}) {
    script.Tap(at.x, at.y);
    Frames(1);
    const RectTransform* rect = hand->GetComponent<RectTransform>();
    // Anchors are fractions of the parent rect, so they compare directly with the normalised tap
    // without going through pixels.
    EXPECT_NEAR(rect->anchorMin.x, at.x, 1e-4f);
    EXPECT_NEAR(rect->anchorMin.y, at.y, 1e-4f);
    Frames(1);
  }
}

}  // namespace
}  // namespace rd::app

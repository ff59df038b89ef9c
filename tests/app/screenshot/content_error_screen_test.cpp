// A content error met during a windowed run: the window shows the file and the JSON path
// instead of the game until the player quits, the run exits 2 and the save is untouched.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/content_error_screen.h"
#include "app/front_end.h"
#include "app/launcher.h"
#include "app/types.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/json/json.h"
#include "tests/app/screenshot/png.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;

// Tests the content error screen at three depths: the splitting of a message into lines, whole
// runs judged by exit code, save file and screenshot, and a front end fed directly with SDL
// events. The fixture gives each test a work folder named after it, emptied before and removed
// after, so broken content and saves never touch the real ones. Tests that need a window skip
// where none opens; the whole runs learn that from the usage exit code. Content comes from the
// folder in the environment variable, or else from one relative to the working directory.
std::string ContentFolder() { return std::getenv("RAGDASH_CONTENT") ? std::getenv("RAGDASH_CONTENT") : "content"; }

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened reads
// as an empty string, so a deleted save also counts as changed.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ContentErrorScreenLinesTest, OnePartALineAndLongPartsBrokenAfterASlashOrASpace) {
  struct Case {
    const char* message;
    size_t width;
    std::vector<std::string> lines;
  };
  // The separator ": " ends a part and is itself dropped. At width 16 the path breaks into 14 and
  // 13 characters, with the slash opening the second line; at width 12 the space at a break
  // disappears.
  const Case cases[] = {
      {"scenes/level_1.json: at /objects/6/colour: unknown key of an object", 40,
       {"scenes/level_1.json", "at /objects/6/colour", "unknown key of an object"}},
      {"content/scenes/level_1.json: at /a: b", 16, {"content/scenes", "/level_1.json", "at /a", "b"}},
      {"expected a string, got number", 12, {"expected a", "string, got", "number"}},
      {"abcdefghijklmnop", 6, {"abcdef", "ghijkl", "mnop"}},  // nowhere to break: cut at the width
      {"/abcdefgh", 4, {"/abc", "defg", "h"}},                 // a slash first is no break point
      {"", 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentErrorScreen::Lines(c.message, c.width), c.lines) << c.message;
}

class ContentErrorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTypes();
    work = fs::temp_directory_path() / ("rd_content_error_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(work);
    fs::create_directories(work / "data");
  }
  void TearDown() override { fs::remove_all(work); }
  fs::path work;
};

TEST_F(ContentErrorWindowTest, ABrokenLevelShowsItsFileAndPathInsteadOfTheGameAndTheRunExits2) {
  // The real content with level 1 broken: valid JSON, an object with a key no object has.
  fs::copy(ContentFolder(), work / "content", fs::copy_options::recursive);
  const fs::path level = work / "content" / "scenes" / "level_1.json";
  // The whole file is in memory before the same path is opened for writing, which empties it. The
  // temporary stream below closes at the end of its statement, so the run reads a complete file.
  json::Document doc = json::Document::parse(ReadAll(level));
  doc["objects"].push_back({{"name", "Broken"}, {"colour", 5}});
  std::ofstream(level) << doc.dump(2);
  // Compared byte for byte after the run, so even a rewrite with the same values in another layout
  // would show.
  const std::string save = R"({"Level": 1, "LevelCompletedStep": 0, "VibrationsEnabled": false, "Currency": 777, "levelsData":
    {"needShuffle": false, "Default": {"levelSceneIndex": 1}, "LevelInfos": [{"levelSceneIndex": 1}]}})";
  std::ofstream(work / "data" / "save_data.json") << save;

  Options o;
  o.window = true;
  o.content = (work / "content").string();
  o.dataDir = (work / "data").string();
  o.dt = 0.05;
  o.dtGiven = true;
  o.maxSeconds = 3;  // the error screen stays up until then: nobody presses Escape here
  o.screenshot = (fs::path(RAGDASH_SHOT_DIR) / "content_error.png").string();
  // The shot folder outlives the test, and a picture left by an earlier run would pass for this
  // one's.
  fs::remove(o.screenshot);
  const int code = app::Run(o);
  if (code == kUsage) GTEST_SKIP() << "no offscreen window here";
  EXPECT_EQ(code, kContent);
  EXPECT_EQ(ReadAll(work / "data" / "save_data.json"), save);

  test::Png png(o.screenshot);
  ASSERT_TRUE(png.ok()) << "no screenshot of the error screen";
  // Not the game: the background fills the screen, and no pixel has the floor's green or
  // the enemies' red. The title's colour and the message's white glyphs are there, the
  // message below the title.
  const Color background{0.11f, 0.12f, 0.16f, 1}, title{1.0f, 0.45f, 0.35f, 1}, body{0.96f, 0.96f, 0.94f, 1};
  int plain = 0, titled = 0, written = 0, total = 0, titleRow = -1, bodyRow = -1;
  // Looks at every second pixel both ways, so the limits below count samples: a 100 by 60 picture
  // gives 50 * 30 = 1500, of which more than 1125 must be background.
  for (int y = 0; y < png.height(); y += 2)
    for (int x = 0; x < png.width(); x += 2, ++total) {
      const test::Pixel p = png.At(x, y);
      plain += p.Distance(background) <= 8;
      // Wider than the background's limit of 8, which lets in glyph pixels slightly off the pure
      // colour. Rows go from the top down, so the first match gives the topmost row.
      if (p.Distance(title) <= 24) {
        ++titled;
        if (titleRow < 0) titleRow = y;
      }
      if (p.Distance(body) <= 24) {
        ++written;
        if (bodyRow < 0) bodyRow = y;
      }
    }
  EXPECT_GT(plain, total * 3 / 4) << "the screen is not the error screen's plain background";
  EXPECT_GT(titled, 50) << "no title";
  EXPECT_GT(written, 200) << "no message text";
  // A missing title would leave its row at -1 and pass here; the count of titled samples above
  // catches that.
  EXPECT_LT(titleRow, bodyRow) << "the message is not below the title";
}

TEST_F(ContentErrorWindowTest, AnErrorAtTheStartShowsTheSameScreen) {
  Options o;
  o.window = true;
  o.content = ContentFolder();
  o.dataDir = (work / "data").string();
  o.scene = "NoSuchScene";
  o.dt = 0.05;
  o.dtGiven = true;
  o.maxSeconds = 0.5;
  o.screenshot = (work / "start_error.png").string();
  const int code = app::Run(o);
  if (code == kUsage) GTEST_SKIP() << "no offscreen window here";
  EXPECT_EQ(code, kContent);
  test::Png png(o.screenshot);
  ASSERT_TRUE(png.ok()) << "no screenshot of the error screen";
  // One pixel is enough, but it must be clear of text, so a layout that puts a glyph at the exact
  // centre would fail this. The colour repeats the background of the test above and has to change
  // with it.
  EXPECT_LE(png.At(png.width() / 2, png.height() / 2).Distance({0.11f, 0.12f, 0.16f, 1}), 8);
}

TEST_F(ContentErrorWindowTest, OnlyEscapeOrClosingTheWindowEndsTheErrorScreenAndNothingReachesTheGame) {
  // Declared before the front end that is opened on it, so it is destroyed after it.
  World world;
  std::string why;
  std::unique_ptr<FrontEnd> front = FrontEnd::Open(world, WindowOptions{}, &why);
  if (!front) GTEST_SKIP() << "no offscreen GL here: " << why;
  front->ShowContentError("scenes/level_1.json: at /objects/6/colour: unknown key of an object");
  ASSERT_TRUE(front->showsContentError());
  // SDL copies the event into its queue, so the same variable can be changed and pushed again.
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e{};
  struct Case {
    const char* what;
    Uint32 type;
    SDL_Keycode key;
    Uint8 windowEvent;
    bool quits;
  };
  // All cases share one front end. Those that must not quit come first, so no earlier quit can
  // affect their result.
  const Case cases[] = {
      {"a press and release", SDL_MOUSEBUTTONDOWN, 0, 0, false},
      {"another key", SDL_KEYDOWN, SDLK_SPACE, 0, false},
      {"focus lost", SDL_WINDOWEVENT, 0, SDL_WINDOWEVENT_FOCUS_LOST, false},
      {"Escape", SDL_KEYDOWN, SDLK_ESCAPE, 0, true},
      {"the window closed", SDL_WINDOWEVENT, 0, SDL_WINDOWEVENT_CLOSE, true},
      {"the last window gone", SDL_QUIT, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e = SDL_Event{};
    e.type = c.type;
    // SDL_Event is a union: this write shares storage with the button fields, so it has to come
    // before they are filled in below.
    e.key.keysym.sym = c.key;
    if (c.type == SDL_WINDOWEVENT) e.window.event = c.windowEvent;
    if (c.type == SDL_MOUSEBUTTONDOWN) {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = 100;
      e.button.y = 100;
      push(e);
      // The press is already queued; the same event, turned into a release, goes out with the
      // common push, and one poll meets both.
      e.type = SDL_MOUSEBUTTONUP;
    }
    push(e);
    EXPECT_EQ(front->PollContentErrorEvents(), c.quits);
    // The wish to quit comes back only as the poll's result; the world and its input must see
    // nothing of these events.
    EXPECT_FALSE(world.quitRequested());  // the game's own quit path is not run
    EXPECT_FALSE(world.Service<Input>().pointerPressed());
    EXPECT_FALSE(front->paused());
    // Drawn after each case, the quitting ones included, so the screen must still be able to
    // present a frame then.
    front->DrawAndPresent();
  }
}

}  // namespace
}  // namespace rd::app

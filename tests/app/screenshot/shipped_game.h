#pragma once
// The shipped game run by the window front end offscreen (SDL_VIDEODRIVER=offscreen, no display
// needed), in a fresh data folder of its own, for tests that look at what it draws. The PNGs
// stay in the build folder for a person to look at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/bot.h"
#include "app/front_end.h"
#include "app/types.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/random/random.h"
#include "platform/scene/scene_manager.h"

namespace rd::app::test {

class ShippedGameShot : public ::testing::Test {
 public:
  void SetUp() override {
    RegisterAllTypes();
    Random::Shared().Seed(1);
    const auto* unit = ::testing::UnitTest::GetInstance();
    data_ = std::filesystem::temp_directory_path() /
            ("rd_shot_" + std::to_string(unit->random_seed()) + "_" + unit->current_test_info()->test_suite_name() +
             "_" + unit->current_test_info()->name());
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    AppPaths& paths = world.Service<AppPaths>();
    const char* content = std::getenv("RAGDASH_CONTENT");
    paths.contentFolder = content ? content : "content";
    paths.dataFolder = data_.string();
    WriteSave(paths.contentFolder);
    std::string why;
    front = FrontEnd::Open(world, WindowOptions{}, &why);
    if (!front) GTEST_SKIP() << "no offscreen GL here: " << why;
    world.Service<SceneManager>().StartWith(0);
    // The main scene loads its level on a later frame; give it a second.
    Frames(60);
  }
  void TearDown() override {
    front.reset();
    std::filesystem::remove_all(data_);
  }

  void Frame() {
    front->PollEvents();
    front->SyncScreen();
    world.Step(1.0 / 60.0);
    front->DrawAndPresent();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A person's tap at a point of the game's screen (pixels, origin bottom-left): SDL mouse
  // events, pressed in one frame and released in the next.
  void Click(Vec2 screen) {
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
    const Vec2 n = world.Service<Input>().ScreenToNormalized(screen);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<int>(n.x * static_cast<float>(w));
    e.button.y = static_cast<int>((1 - n.y) * static_cast<float>(h));
    SDL_PushEvent(&e);
    Frames(1);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    Frames(1);
  }
  // The bot wins the level the game is on, and the win panel is given time to pop up and
  // stand; false when the bot did not win.
  bool WinTheLevelWithTheBot() {
    std::FILE* log = std::tmpfile();
    if (!log) return false;
    BotOptions one;
    one.levels = 1;
    one.stuckSeconds = 60;
    const int result = RunBot(world, one, log);
    std::fclose(log);
    Frames(90);
    return result == 0;
  }
  std::string Shot(const std::string& name) {
    std::string path = (std::filesystem::path(RAGDASH_SHOT_DIR) / name).string();
    std::string why;
    EXPECT_TRUE(front->Screenshot(path, &why)) << why;
    return path;
  }

 protected:
  // Writes a save into `data_` before the game starts, to start it elsewhere than a first run.
  virtual void WriteSave(const std::filesystem::path& /*content*/) {}

  World world;
  std::unique_ptr<FrontEnd> front;
  std::filesystem::path data_;
};

}  // namespace rd::app::test

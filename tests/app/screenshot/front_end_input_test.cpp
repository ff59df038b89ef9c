// The window's events reaching the game: SDL events pushed into the real queue of an
// offscreen window, read back from the Input service and the world.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/front_end.h"
#include "app/types.h"
#include "platform/audio/audio.h"
#include "platform/audio/mixer/mixer_backend.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"

namespace rd::app {
namespace {

class FrontEndInputTest : public ::testing::Test {
 public:
  void SetUp() override {
    RegisterAllTypes();
    world.clock().physicsStep = 1000;
    world.Service<AppPaths>().contentFolder = std::getenv("RAGDASH_CONTENT") ? std::getenv("RAGDASH_CONTENT") : "content";
    std::string why;
    front = FrontEnd::Open(world, WindowOptions{}, &why);
    if (!front) GTEST_SKIP() << "no offscreen GL here: " << why;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
    // A button over the lower half of the screen.
    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    SceneObject* b = world.CreateObject("Start", canvas);
    auto* rt = b->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0.5f};
    rt->sizeDelta = {0, 0};
    button = b->AddComponent<Button>();
    clicked = button->OnClicked.Subscribe([this] { ++clicks; });
  }
  void Frame() {
    front->PollEvents();
    front->SyncScreen();
    world.Step(1.0 / 60);
  }
  void Mouse(Uint32 type, float nx, float nyFromTop) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(nx * static_cast<float>(w));
    e.button.y = static_cast<int>(nyFromTop * static_cast<float>(h));
    SDL_PushEvent(&e);
  }
  void Finger(Uint32 type, SDL_FingerID id, float nx, float nyFromTop) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = nyFromTop;
    SDL_PushEvent(&e);
  }
  // The width of the frame the front end draws, read from a screenshot of it.
  int FrameWidth() {
    const std::string shot = (std::filesystem::temp_directory_path() / ("rd_frame_" + std::to_string(::getpid()) + ".png")).string();
    std::string why;
    if (!front->Screenshot(shot, &why)) return 0;
    SDL_Surface* png = IMG_Load(shot.c_str());
    const int width = png ? png->w : 0;
    if (png) SDL_FreeSurface(png);
    std::filesystem::remove(shot);
    return width;
  }
  void Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }

  World world;
  std::unique_ptr<FrontEnd> front;
  Button* button = nullptr;
  Connection clicked;
  int clicks = 0;
  int w = 0, h = 0;
};

TEST_F(FrontEndInputTest, APressOnAButtonClicksItAndNeverReachesTheGame) {
  Input& input = world.Service<Input>();
  Mouse(SDL_MOUSEBUTTONDOWN, 0.5f, 0.75f);  // on the button
  Frame();
  EXPECT_FALSE(input.pointerPressedOnGame());
  EXPECT_TRUE(input.pointerOverUi());
  EXPECT_TRUE(button->pressed());
  Mouse(SDL_MOUSEBUTTONUP, 0.5f, 0.8f);
  Frame();
  EXPECT_TRUE(input.pointerOverUi());
  EXPECT_EQ(clicks, 1);
  // Pressed on the button, released off it: no click, and still nothing for the game.
  Mouse(SDL_MOUSEBUTTONDOWN, 0.5f, 0.75f);
  Mouse(SDL_MOUSEBUTTONUP, 0.5f, 0.1f);
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(input.pointerPressedOnGame());
  // Above the button: a tap of the game, at the normalised point (origin bottom-left).
  Mouse(SDL_MOUSEBUTTONDOWN, 0.25f, 0.25f);
  Mouse(SDL_MOUSEBUTTONUP, 0.25f, 0.25f);
  Frame();
  EXPECT_TRUE(input.pointerPressedOnGame());
  EXPECT_TRUE(input.pointerReleased());
  EXPECT_NEAR(input.pointerNormalized().x, 0.25f, 0.01f);
  EXPECT_NEAR(input.pointerNormalized().y, 0.75f, 0.01f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(FrontEndInputTest, TheGameScreenFollowsTheWindowAtTheReferenceScale) {
  Frame();
  Input& input = world.Service<Input>();
  // 540 x 960 is half the 1080 x 1920 reference: the game's screen is the reference.
  EXPECT_EQ(input.screenWidth(), 1080);
  EXPECT_EQ(input.screenHeight(), 1920);
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1000, 1000);
  Frame();
  // The frame is as large as the GL surface really is. The offscreen driver keeps the
  // surface it made with the window, so there a window opened at the new size stands in.
  if (FrameWidth() != 1000) {
    front.reset();
    WindowOptions wo;
    wo.width = wo.height = 1000;
    std::string why;
    front = FrontEnd::Open(world, wo, &why);
    ASSERT_NE(front, nullptr) << why;
    Frame();
  }
  if (FrameWidth() != 1000) GTEST_SKIP() << "this video driver does not resize";
  // Wider than the reference: the height fits, the width grows.
  EXPECT_EQ(input.screenHeight(), 1920);
  EXPECT_EQ(input.screenWidth(), 1920);
}

TEST_F(FrontEndInputTest, EscapeQuitsAndAnUnfocusedWindowStopsTheClock) {
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  front->PollEvents();
  EXPECT_TRUE(front->paused());
  SDL_Delay(20);
  EXPECT_EQ(front->NextStep(-1, 0), 0);
  Window(SDL_WINDOWEVENT_MINIMIZED);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  front->PollEvents();
  EXPECT_TRUE(front->paused());  // still minimised
  // Minimised for longer than the longest step the clock gives: a pause counted as a step
  // would show as that longest step, far above what a loaded machine adds between two calls.
  SDL_Delay(static_cast<Uint32>(Clock::kMaxRealStep * 1000) + 100);
  Window(SDL_WINDOWEVENT_RESTORED);
  front->PollEvents();
  EXPECT_FALSE(front->paused());
  // The time spent paused is not a step.
  double step = front->NextStep(-1, 0);
  EXPECT_LT(step, Clock::kMaxRealStep / 2);

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
  front->PollEvents();
  EXPECT_TRUE(world.quitRequested());
}

// Touch screens: a finger is the primary pointer, its y counted from the top of the window.
TEST_F(FrontEndInputTest, AFingersPointIsFlippedToTheGamesScreen) {
  Input& input = world.Service<Input>();
  Finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f);  // high on the screen, above the button
  Finger(SDL_FINGERUP, 1, 0.25f, 0.25f);
  Frame();
  EXPECT_TRUE(input.pointerPressedOnGame());
  EXPECT_NEAR(input.pointerNormalized().x, 0.25f, 1e-4f);
  EXPECT_NEAR(input.pointerNormalized().y, 0.75f, 1e-4f);
  EXPECT_EQ(clicks, 0);
  Finger(SDL_FINGERDOWN, 2, 0.5f, 0.75f);  // low: on the button
  Frame();
  Finger(SDL_FINGERUP, 2, 0.5f, 0.75f);
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(FrontEndInputTest, AFingerThatPressedAButtonDoesNotMoveTheJoystickItDragsOver) {
  SceneObject* area = world.CreateObject("Joystick", button->object().parent());
  auto* rt = area->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0.5f};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  auto* stick = area->AddComponent<Joystick>();
  stick->mode = JoystickMode::Floating;
  Finger(SDL_FINGERDOWN, 1, 0.5f, 0.75f);  // on the button
  Frame();
  Finger(SDL_FINGERMOTION, 1, 0.5f, 0.2f);  // over the joystick
  Frame();
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->direction(), Vec2(0));
  Finger(SDL_FINGERMOTION, 1, 0.5f, 0.7f);
  Finger(SDL_FINGERUP, 1, 0.5f, 0.7f);
  Frame();
  EXPECT_EQ(clicks, 1);
  // A finger that presses the joystick itself drags it.
  Finger(SDL_FINGERDOWN, 3, 0.5f, 0.3f);
  Frame();
  Finger(SDL_FINGERMOTION, 3, 0.8f, 0.3f);
  Frame();
  EXPECT_TRUE(stick->held());
  EXPECT_GT(stick->direction().x, 0.5f);
  Finger(SDL_FINGERUP, 3, 0.8f, 0.3f);
  Frame();
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(clicks, 1);
}

// F11 where nothing answers a fullscreen request (no window manager; the offscreen driver
// behaves alike): SDL records the desktop's size for a window that keeps its own. The
// frame, the game's screen and the pointer follow the window as it really is, and a
// second F11 brings SDL's record back to it.
TEST_F(FrontEndInputTest, F11KeepsTheWholeFrameOnTheWindowAndASecondF11RestoresIt) {
  Input& input = world.Service<Input>();
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  const std::string shot = (std::filesystem::temp_directory_path() / ("rd_f11_" + std::to_string(::getpid()) + ".png")).string();
  for (const char* when : {"in fullscreen", "back from fullscreen"}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&e);
    Frame();
    std::string why;
    ASSERT_TRUE(front->Screenshot(shot, &why)) << why;
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, w) << when;
    EXPECT_EQ(png->h, h) << when;
    SDL_FreeSurface(png);
    EXPECT_EQ(input.screenWidth(), 1080) << when;
    EXPECT_EQ(input.screenHeight(), 1920) << when;
    Mouse(SDL_MOUSEBUTTONDOWN, 0.25f, 0.25f);
    Mouse(SDL_MOUSEBUTTONUP, 0.25f, 0.25f);
    Frame();
    EXPECT_NEAR(input.pointerNormalized().x, 0.25f, 0.01f) << when;
    EXPECT_NEAR(input.pointerNormalized().y, 0.75f, 0.01f) << when;
  }
  int sw = 0, sh = 0;
  SDL_GetWindowSize(window, &sw, &sh);
  EXPECT_EQ(sw, w);
  EXPECT_EQ(sh, h);
  std::filesystem::remove(shot);
}

TEST(MixerBackendTest, PlaysClipsAtAnyPitchAndRefusesNamesOutsideItsFolder) {
  World world;
  std::string why;
  const char* content = std::getenv("RAGDASH_CONTENT");
  auto mixer = MixerBackend::Open(world, std::string(content ? content : "content") + "/audio", &why);
  if (!mixer) GTEST_SKIP() << "no audio device: " << why;
  log::LogCapture capture;
  for (const char* clip : {"hit", "death", "money", "dash", "whoosh", "trap", "click", "win", "lose"}) {
    for (float pitch : {1.0f, 0.8f, 1.3f}) mixer->Play({clip, 1, pitch});
  }
  EXPECT_TRUE(capture.errors.empty()) << capture.errors.front();
  mixer->Play({"../scenes/main", 1, 1});
  mixer->Play({"missing", 1, 1});
  mixer->Play({"missing", 1, 1});  // logged once
  EXPECT_EQ(capture.errors.size(), 2u);
  EXPECT_TRUE(capture.ErrorContains("not a plain clip name"));
}

}  // namespace
}  // namespace rd::app

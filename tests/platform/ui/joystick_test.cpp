/*
 * Drives a joystick through the fixture's pointer queue and checks where it aims, when it raises
 * its events and what makes it let go. Down, Move and Up only queue input; nothing reaches the
 * stick until Frame steps the world, so tests choose which events share a frame. The fixture
 * subscribes to both pointer events and records the direction seen inside each handler, which lets
 * a test check the order of state change and notification. The screen clamping test instead calls
 * the press and release handlers directly with pixels.
 */
#include "platform/ui/joystick.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/log/log.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rd {
namespace {

// A 400 x 400 joystick centred at (500, 500), radius 100 pixels.
class JoystickTest : public test::UiFixture {
 public:
  JoystickTest() {
    stick = Element("Joystick", kCenter, {400, 400})->AddComponent<Joystick>();
    stick->radius = 100;
    // The direction is copied while the handler runs; reading it after the frame would lose what a
    // subscriber sees at that moment.
    down = stick->OnPointerDown.Subscribe([this] { events.push_back(Entry{"down", stick->direction()}); });
    up = stick->OnPointerUp.Subscribe([this] { events.push_back(Entry{"up", stick->direction()}); });
  }

  struct Entry {
    std::string what;
    Vec2 direction;
  };

  static constexpr Vec2 kCenter{500, 500};
  Joystick* stick = nullptr;
  std::vector<Entry> events;
  Connection down, up;
};

// Offsets are divided by the radius of 100. A pointer at (300, 300) is (-2, -2) from the centre,
// longer than 1, so it is scaled to unit length with its angle kept. The dead zone is a fraction
// of the radius: 30 pixels give 0.3, below 0.5, hence zero, while 60 pixels give 0.6 unchanged,
// not rescaled from the dead zone's edge.
struct AimCase {
  const char* name;
  float deadZone;
  Vec2 pointer;
  Vec2 direction;
};

class JoystickAim : public JoystickTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(JoystickAim, DirectionIsTheOffsetOverTheRadiusUpToLengthOne) {
  const AimCase& c = GetParam();
  stick->deadZone = c.deadZone;
  // Pressing at the exact centre starts from a zero offset, so the direction checked comes from
  // the move alone.
  Down(kCenter);
  Frame();
  Move(c.pointer);
  Frame();
  EXPECT_NEAR(stick->direction().x, c.direction.x, 1e-5f);
  EXPECT_NEAR(stick->direction().y, c.direction.y, 1e-5f);
  EXPECT_LE(glm::length(stick->direction()), 1.0f + 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, JoystickAim,
    ::testing::Values(AimCase{"HalfRight", 0, {550, 500}, {0.5f, 0}},
                      AimCase{"FullUp", 0, {500, 600}, {0, 1}},
                      AimCase{"BeyondTheRadiusIsCapped", 0, {500, 800}, {0, 1}},
                      AimCase{"DiagonalBeyondTheRadius", 0, {300, 300}, {-0.70710678f, -0.70710678f}},
                      // Outside the stick's rect: it holds the pointer since its press.
                      AimCase{"FarOutsideTheRect", 0, {500, 1500}, {0, 1}},
                      AimCase{"InsideTheDeadZone", 0.5f, {530, 500}, {0, 0}},
                      AimCase{"OutsideTheDeadZone", 0.5f, {560, 500}, {0.6f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoystickTest, DirectionIsZeroBeforePointerUpIsRaised) {
  Down({550, 500});
  Frame();
  // Leaves the stick aimed at (0, -0.5) before the release, so a zero direction in the up handler
  // can only come from a reset made before the event.
  Move({500, 450});
  Frame();
  EXPECT_TRUE(stick->held());
  Up({500, 450});
  Frame();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].what, "down");
  EXPECT_EQ(events[0].direction, Vec2(0.5f, 0));  // already aimed at the press point
  EXPECT_EQ(events[1].what, "up");
  EXPECT_EQ(events[1].direction, Vec2(0));
  EXPECT_FALSE(stick->held());
}

TEST_F(JoystickTest, TapInOneFrameRaisesDownThenUp) {
  Down({550, 500});
  // Queued before any frame runs, so one step has to deliver both events in order rather than keep
  // just the final pointer state.
  Up({550, 500});
  Frame();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].what, "down");
  EXPECT_EQ(events[1].what, "up");
  EXPECT_EQ(stick->direction(), Vec2(0));
}

// A throwing pointer handler fails alone: the handlers after it still hear the press and the
// release, and each failure is logged once.
TEST_F(JoystickTest, AThrowingPointerHandlerFailsAlone) {
  log::LogCapture capture;
  // Subscribed after the fixture's recorders and before the late ones, so the throw sits in the
  // middle of the list. An int is not a std::exception, so the isolation must cover any thrown
  // type; the release handler covers the standard one.
  Connection failDown = stick->OnPointerDown.Subscribe([] { throw 7; });
  Connection failUp = stick->OnPointerUp.Subscribe([] { throw std::runtime_error("up failed"); });
  std::vector<std::string> late;
  Connection lateDown = stick->OnPointerDown.Subscribe([&] { late.push_back("down"); });
  Connection lateUp = stick->OnPointerUp.Subscribe([&] { late.push_back("up"); });
  Down({550, 500});
  Up({550, 500});
  Frame();
  EXPECT_EQ(late, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(capture.errors.size(), 2u);
}

TEST_F(JoystickTest, FloatingStickCentresOnThePress) {
  stick->mode = JoystickMode::Floating;
  Down({350, 650});
  Frame();
  // The press is off the rect's centre but inside it, (300, 300) to (700, 700). The base moves
  // there, so the press aims nowhere and the later move of 50 pixels down gives -50 / 100.
  EXPECT_EQ(stick->center(), Vec2(350, 650));
  EXPECT_EQ(events.at(0).direction, Vec2(0));
  Move({350, 600});
  Frame();
  EXPECT_EQ(stick->direction(), Vec2(0, -0.5f));
}

TEST_F(JoystickTest, AFloatingStickPressedNearTheScreensEdgeMovesInSoItsBaseShowsWhole) {
  struct Case {
    const char* name;
    Vec2 screen;  // pixels
    float radius;
    Vec2 press;
    Vec2 centre;
  };
  // The centre is kept one radius from each screen edge: a press at (40, 50) with radius 150 moves
  // to (150, 150). When the screen is narrower than the base, no such position exists on that axis
  // and the centre takes the middle, 200 / 2 = 100.
  const Case cases[] = {
      {"FarFromTheEdges", kScreen, 150, {500, 900}, {500, 900}},
      {"NearTheBottom", kScreen, 150, {500, 40}, {500, 150}},
      {"InTheBottomLeftCorner", kScreen, 150, {40, 50}, {150, 150}},
      {"NearTheTopRight", kScreen, 150, {950, 1950}, {850, 1850}},
      {"AScreenNarrowerThanTheBase", {200, 2000}, 150, {20, 900}, {100, 900}},
  };
  stick->mode = JoystickMode::Floating;
  // A rect over the whole screen, so every press lands on the stick.
  stick->GetComponent<RectTransform>()->sizeDelta = Vec2(4000, 4000);
  for (const Case& c : cases) {
    input.SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    stick->radius = c.radius;
    // Called directly with pixels because Down divides by the fixed kScreen, which does not follow
    // the screen size set for each case.
    stick->OnPointerPress(c.press);
    EXPECT_EQ(stick->center(), c.centre) << c.name;
    // The base moves but the finger does not, so the press already aims. In the corner case the
    // offset is (-110, -100), about 149 long and just under the radius, so no capping hides a
    // mismatch.
    EXPECT_NEAR(glm::length(stick->direction() * c.radius - (c.press - c.centre)), 0, 1e-3f)
        << c.name << ": the knob stays under the finger";
    stick->OnPointerRelease(c.press);
  }
}

TEST_F(JoystickTest, PressOutsideTheRectDoesNotGrabIt) {
  // The rect ends at y = 700. Sliding onto it afterwards must not count, since only a press that
  // begins on the stick takes hold of the pointer.
  Down({500, 900});
  Frame();
  Move({500, 500});
  Frame();
  Up({500, 500});
  Frame();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(stick->held());
}

TEST_F(JoystickTest, DeactivationWhileHeldResetsWithoutPointerUp) {
  Down({550, 500});
  Frame();
  stick->object().SetActive(false);
  EXPECT_EQ(stick->direction(), Vec2(0));
  EXPECT_FALSE(stick->held());
  stick->object().SetActive(true);
  // The pointer is still down from before the deactivation. Its remaining move and release must
  // neither aim the reactivated stick nor raise an up event, so "down" stays the only entry.
  Move({600, 500});
  Up({600, 500});
  Frame();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].what, "down");
  EXPECT_EQ(stick->direction(), Vec2(0));
}

TEST_F(JoystickTest, ABadRadiusFromTheSceneFailsOnlyThePress) {
  // The direction is an offset divided by the radius, so zero has to be refused at the press. The
  // move and release that follow then find no held stick, and the frame still completes.
  stick->radius = 0;
  log::LogCapture capture;
  Down({550, 500});
  Move({600, 500});
  Up({600, 500});
  Frame();
  EXPECT_TRUE(capture.ErrorContains("Joystick on 'Joystick' has radius 0"));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(stick->direction(), Vec2(0));
}

}  // namespace
}  // namespace rd

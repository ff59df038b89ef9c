#pragma once
// The primary pointer (touch or mouse) and the keyboard, as the game reads them each frame.
// A World service: world.Service<Input>().
//
// Coordinates: screen points are pixels with the origin at the bottom-left, x to the right
// and y up (the camera's screen points); normalised points are the same over 0..1. Points
// are not clamped: a captured mouse may report positions outside the screen. Window systems
// count y from the top, so the front end queues (x / width, 1 - y / height).
//
// Feeding: the front end, a script or a bot queues what happened; nothing changes until the
// next sampling, which runs in Phase::Input of World::Step. Sampling applies the queue in
// order, and takes at most one press of the pointer (and of each key) per frame: a second
// press stays queued, with everything after it, for the next frame. So "pressed this frame"
// is true for exactly one frame per press, also when the press and its release arrive
// in the same frame (then pressed and released are both true and held is false), and rapid
// taps are spread over consecutive frames instead of being lost.
// A press while the pointer is already down only moves it; a release while it is up only
// moves it. The same holds for keys, without the move.
//
// After sampling, OnSampled is raised: the UI system dispatches the frame's pointer events
// from it, so UI handlers always run after the state of the frame is in place and before
// any OnFrame. A press that the UI takes (a button, an open panel's image) is still a
// press of the pointer here, and the UI marks it as over the UI: play code asks
// pointerPressedOnGame(), the one answer to "did the player tap the game", which holds
// the same in a window and headless, also when press and release share a frame.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/events/event.h"

namespace rd {

class World;

struct PointerEvent {
  enum class Kind { Down, Up, Move };
  Kind kind;
  Vec2 normalized;  // where it happened, 0..1, origin bottom-left
};

class Input {
 public:
  static constexpr int kDefaultScreenWidth = 1080;  // a portrait phone
  static constexpr int kDefaultScreenHeight = 1920;

  explicit Input(World& world);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // --- feeding (applied at the next sampling)
  void QueuePointerDown(Vec2 normalized);
  void QueuePointerUp(Vec2 normalized);
  void QueuePointerMove(Vec2 normalized);
  // Key names are the front end's names ("Space", "A", "Escape"), compared without case.
  void QueueKey(std::string_view name, bool down);
  size_t queuedCount() const { return queue_.size(); }

  // --- screen
  void SetScreenSize(int widthPixels, int heightPixels);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  Vec2 screenSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  Vec2 NormalizedToScreen(Vec2 normalized) const { return normalized * screenSize(); }
  Vec2 ScreenToNormalized(Vec2 pixels) const { return pixels / screenSize(); }
  // The edges of the screen the device covers (a notch, rounded corners, a home bar), each a
  // share of the screen's height (top, bottom) or width (left, right); none by default.
  struct Insets {
    float top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const Insets&) const = default;
  };
  void SetSafeArea(const Insets& covered);
  const Insets& safeArea() const { return safe_area_; }

  // --- the pointer in this frame
  bool pointerPressed() const { return pressed_; }    // went down this frame
  bool pointerHeld() const { return held_; }          // down after this frame's events
  bool pointerReleased() const { return released_; }  // went up this frame
  Vec2 pointerNormalized() const { return position_; }
  Vec2 pointerPosition() const { return NormalizedToScreen(position_); }  // pixels
  // The pointer events applied by this frame's sampling, in order (ignored presses and
  // releases are not listed).
  const std::vector<PointerEvent>& pointerEvents() const { return events_; }
  // Whether the pointer's latest press landed on the UI (it and its drag are the UI's).
  // Cleared by every press; the UI system sets it while it dispatches that press.
  bool pointerOverUi() const { return over_ui_; }
  void MarkPointerOverUi(bool over) { over_ui_ = over; }
  // Went down this frame on the game itself, not on the UI: what a tap of the game reads.
  bool pointerPressedOnGame() const { return pressed_ && !over_ui_; }

  // --- keys in this frame
  bool KeyPressed(std::string_view name) const;
  bool KeyHeld(std::string_view name) const;
  bool KeyReleased(std::string_view name) const;

  // Raised at the end of every sampling.
  Event<> OnSampled;

  // Applies the queue for a new frame. Run by this service's Phase::Input hook; tests drive
  // it through World::Step.
  void Sample();

 private:
  struct Queued {
    enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp };
    Kind kind;
    Vec2 position{0};
    std::string key;
  };
  struct KeyState {
    bool held = false;
    bool pressed = false;
    bool released = false;
  };
  const KeyState* FindKey(std::string_view name) const;

  World& world_;
  uint64_t hook_ = 0;
  int width_ = kDefaultScreenWidth;
  int height_ = kDefaultScreenHeight;
  Insets safe_area_;
  std::vector<Queued> queue_;
  std::vector<PointerEvent> events_;
  Vec2 position_{0.5f};
  bool pressed_ = false;
  bool held_ = false;
  bool released_ = false;
  bool over_ui_ = false;
  std::unordered_map<std::string, KeyState> keys_;  // by lower-case name
};

}  // namespace rd

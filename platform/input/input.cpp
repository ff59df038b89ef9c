/*
 * Feeding calls only append to one queue, and Sample, run by the Phase::Input hook, replays it
 * into the pointer and key state that the getters report until the next sampling. Each run clears
 * the one-frame flags, applies entries in order until a second press blocks, drops what it applied
 * and then raises OnSampled.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "platform/core/guarded.h"
#include "platform/core/world.h"

namespace rd {

namespace {
// Used for both queueing and lookup, so "Space" and "space" reach the same entry. The lambda takes
// unsigned char because std::tolower is undefined for negative char values.
std::string KeyName(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
}  // namespace

Input::Input(World& world) : world_(world) {
  hook_ = world_.AddHook(Phase::Input, [this] { Sample(); });
}

// The hook's lambda captures this, so it must not outlive the service.
Input::~Input() { world_.RemoveHook(hook_); }

void Input::QueuePointerDown(Vec2 normalized) {
  queue_.push_back({Queued::Kind::PointerDown, normalized, {}});
}
void Input::QueuePointerUp(Vec2 normalized) {
  queue_.push_back({Queued::Kind::PointerUp, normalized, {}});
}
void Input::QueuePointerMove(Vec2 normalized) {
  queue_.push_back({Queued::Kind::PointerMove, normalized, {}});
}
void Input::QueueKey(std::string_view name, bool down) {
  assert(!name.empty() && "a key needs a name");
  queue_.push_back({down ? Queued::Kind::KeyDown : Queued::Kind::KeyUp, Vec2{0}, KeyName(name)});
}

void Input::SetScreenSize(int widthPixels, int heightPixels) {
  assert(widthPixels > 0 && heightPixels > 0 && "the screen needs a positive size");
  width_ = widthPixels;
  height_ = heightPixels;
}

void Input::SetSafeArea(const Insets& covered) {
  // A device never covers half the screen from one side; anything past that is a bad reading.
  const auto share = [](float v) { return v > 0 && v < 0.5f ? v : 0.0f; };
  // A share of 0.04 is kept, while -0.1, 0.5 and NaN become 0; NaN fails both comparisons.
  safe_area_ = Insets{share(covered.top), share(covered.bottom), share(covered.left), share(covered.right)};
}

// Null means the key is neither held nor was active in this frame. The pointer leads into keys_,
// so do not keep it across a Sample, which may erase the entry.
const Input::KeyState* Input::FindKey(std::string_view name) const {
  auto it = keys_.find(KeyName(name));
  return it == keys_.end() ? nullptr : &it->second;
}
bool Input::KeyPressed(std::string_view name) const {
  const KeyState* k = FindKey(name);
  return k && k->pressed;
}
bool Input::KeyHeld(std::string_view name) const {
  const KeyState* k = FindKey(name);
  return k && k->held;
}
bool Input::KeyReleased(std::string_view name) const {
  const KeyState* k = FindKey(name);
  return k && k->released;
}

void Input::Sample() {
  pressed_ = released_ = false;
  events_.clear();
  // A key that is up has already shown its release for one frame, so its entry can go; this keeps
  // the map to keys in use.
  std::erase_if(keys_, [](const auto& entry) { return !entry.second.held; });
  for (auto& [name, k] : keys_) k.pressed = k.released = false;

  size_t applied = 0;
  for (; applied < queue_.size(); ++applied) {
    const Queued& q = queue_[applied];
    bool stop = false;
    switch (q.kind) {
      case Queued::Kind::PointerDown:
        if (held_) {
          position_ = q.position;
          events_.push_back({PointerEvent::Kind::Move, q.position});
        } else if (pressed_) {
          // Reached by down, up, down in one frame: held_ is false again but pressed_ is still
          // set.
          stop = true;  // a second press of this frame belongs to the next one
        } else {
          held_ = pressed_ = true;
          // Cleared before OnSampled is raised, so the mark the UI makes for this press is not
          // wiped.
          over_ui_ = false;
          position_ = q.position;
          events_.push_back({PointerEvent::Kind::Down, q.position});
        }
        break;
      case Queued::Kind::PointerUp:
        position_ = q.position;
        if (held_) {
          held_ = false;
          released_ = true;
          events_.push_back({PointerEvent::Kind::Up, q.position});
        } else {
          events_.push_back({PointerEvent::Kind::Move, q.position});
        }
        break;
      case Queued::Kind::PointerMove:
        position_ = q.position;
        events_.push_back({PointerEvent::Kind::Move, q.position});
        break;
      case Queued::Kind::KeyDown: {
        KeyState& k = keys_[q.key];
        if (k.held) break;
        // Pressed but no longer held means the key already went down and up in this frame.
        if (k.pressed) {
          stop = true;
          break;
        }
        k.held = k.pressed = true;
        break;
      }
      case Queued::Kind::KeyUp: {
        auto it = keys_.find(q.key);
        if (it != keys_.end() && it->second.held) {
          it->second.held = false;
          it->second.released = true;
        }
        break;
      }
    }
    if (stop) break;
  }
  // A blocking entry is not counted in applied, so it stays at the front. With down, up, down, up
  // queued, applied is 2 and the last two wait for the next frame.
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(applied));
  // The UI dispatches from here: one failing handler must not cost the others their frame.
  RaiseGuarded("OnSampled handler", OnSampled);
}

}  // namespace rd

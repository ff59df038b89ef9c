/*
 * Turns script commands into queued pointer and key events, UI presses and screenshot requests,
 * remembering the last pointer position so that a release, which names no point, lands where the
 * pointer went down.
 */
#include "app/script_target.h"

#include "app/tools/replay.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui_system.h"

namespace rd::app {

void WorldScriptTarget::Tap(float x, float y) {
  Input& in = world_.Service<Input>();
  in.QueuePointerDown(Vec2(x, y));
  in.QueuePointerUp(Vec2(x, y));
  last_x_ = x;
  last_y_ = y;
}

void WorldScriptTarget::Hold(float x, float y) {
  world_.Service<Input>().QueuePointerDown(Vec2(x, y));
  last_x_ = x;
  last_y_ = y;
}

void WorldScriptTarget::Release() { world_.Service<Input>().QueuePointerUp(Vec2(last_x_, last_y_)); }

void WorldScriptTarget::Key(const std::string& name) {
  Input& in = world_.Service<Input>();
  in.QueueKey(name, true);
  in.QueueKey(name, false);
}

void WorldScriptTarget::Screenshot(const std::string& file) {
  // Without a callback the request is dropped.
  if (screenshot_) screenshot_(file);
}

bool WorldScriptTarget::Press(const std::string& name) {
  const bool pressed = world_.Service<UiSystem>().Press(name);
  // Only presses that found a button are recorded.
  if (pressed) tools::Recorder::Pressed(world_, name);
  return pressed;
}

}  // namespace rd::app

#include "app/script_target.h"

#include "platform/core/world.h"

namespace rd::app {

void WorldScriptTarget::Tap(float x, float y) {
  last_x_ = x;
  last_y_ = y;
}
void WorldScriptTarget::Hold(float x, float y) {
  last_x_ = x;
  last_y_ = y;
}
void WorldScriptTarget::Release() {}
void WorldScriptTarget::Key(const std::string&) {}
bool WorldScriptTarget::Press(const std::string&) { return false; }

}  // namespace rd::app

#include "platform/window/host.h"

namespace rd::host {

void RunFrames(std::function<bool()> frame) {
  while (frame()) {
  }
}

bool PacesFrames() { return false; }

Input::Insets SafeAreaInsets() { return {}; }

// A desktop's rumble is the game controller's, which the rumble back end drives itself.
void Vibrate(int) {}

}  // namespace rd::host

#pragma once
// How the bot plays a level with a sling player: it presses the sling's joystick, drags it
// fully towards the nearest live target (the joystick's x runs along world x, its y along
// world z), holds while the aim point settles, and lets go to launch.

#include <vector>

#include "platform/core/object.h"

namespace rd {
class DashBehaviour;
class SlingBehaviour;
class World;
}  // namespace rd

namespace rd::app {

class SlingAim {
 public:
  // Finds the slings of the loaded scenes, active or not: once a level, not every frame.
  void Find(World& world);
  // False when the level has no working sling (the bot then taps to dash). `targets` is the
  // sling player's dash control, which keeps the level's target list.
  bool Drive(World& world, const DashBehaviour* targets, double now);

 private:
  std::vector<Ref<SlingBehaviour>> slings_;
  bool holding_ = false;
  double held_at_ = 0;
  double launched_at_ = -1;
};

}  // namespace rd::app

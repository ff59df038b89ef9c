#pragma once
// The frame pacing the front end's loop applies: a World service that the game sets and the
// loop reads each frame.

namespace rd {

class World;

struct FrameRateSettings {
  explicit FrameRateSettings(World&) {}
  // Frames per second the loop aims at; -1 leaves it to the platform.
  int targetFrameRate = -1;
  // Vertical blanks per frame; 0 is vertical sync off.
  int vSyncCount = 1;
};

}  // namespace rd

#pragma once
// What the program that runs the game differs in: a desktop process owns its loop and its
// time; a browser page is called back once a displayed frame and paces itself.

#include <functional>

#include "platform/input/input.h"

namespace rd::host {

// Calls `frame` once a frame until it returns false. On the desktop it loops here and
// returns afterwards. In a browser it returns at once and the page's animation frames make
// the calls, so `frame` must own (or outlive with) everything it uses; it is destroyed after
// its last call.
void RunFrames(std::function<bool()> frame);

// True where the host already paces the frames (a browser's animation frames): waiting for a
// target rate besides would only stall the page, whose waits cannot sleep.
bool PacesFrames();

// The share of each edge of the window the device covers (a phone's notch, rounded corners,
// home bar). None where the host knows of none (a desktop window).
Input::Insets SafeAreaInsets();

// A vibration of the device, for `ms` milliseconds, where it has one the host can reach (a
// phone's browser); nothing elsewhere.
void Vibrate(int ms);

}  // namespace rd::host

#pragma once

namespace rd::app {

// Registers every component and asset type that scene and asset files may name: the
// engine's and the game's. Safe to call more than once.
void RegisterAllTypes();

}  // namespace rd::app

#pragma once
// A player made of code, for headless runs: it presses start on the start panel, taps when a
// live target exists and the dash is ready, presses next on the win panel, and on the lose
// panel presses continue (retry after two continues of the same sector). One line per finished
// attempt goes to `out`.

#include <cstdio>
#include <functional>
#include <optional>

namespace rd {
class World;
}

namespace rd::app {

struct BotOptions {
  int levels = 0;           // levels to win; 0 = every level scene of the level list once
  double dt = 1.0 / 60.0;   // real seconds per frame
  double stuckSeconds = 120;  // an attempt that has not finished by then fails the run
};

// Steps `world`, whose main scene has just been started, until the bot has won its levels
// (returns 0) or an attempt got stuck (returns kStuck after saying where). Also ends, with 0,
// when the game asks to quit, and with kContent (2) when a scene fails to load.
int RunBot(World& world, const BotOptions& options, std::FILE* out);
// The same run a step at a time, for a host that owns the loop: each call looks, acts and
// steps the world once, and returns RunBot's result once the run is over.
std::function<std::optional<int>()> StartBot(World& world, const BotOptions& options, std::FILE* out);

inline constexpr int kStuck = 5;

}  // namespace rd::app

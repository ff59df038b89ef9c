#pragma once
// The subcommands for the people who make the game: `ragdash lint`, `ragdash map`, `ragdash
// report`. Each parses its own flags (`ragdash lint --help`) and runs headless.

#include <cstdio>
#include <optional>

namespace CLI {
class App;
}

namespace rd::app::tools {

// The exit code of the subcommand argv[1] names, or nothing when it names none (the game's own
// flags then apply). argv[0] is the executable.
std::optional<int> RunTool(int argc, const char* const* argv);

// Parses a subcommand's flags (argv[1] is its name): nothing to go on with, or the exit code of
// --help (0, the help on `out`) or of bad arguments (1, the reason on `err`).
std::optional<int> ParseTool(CLI::App& app, int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace rd::app::tools

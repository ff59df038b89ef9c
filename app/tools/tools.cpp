/*
 * Sends `lint`, `map` and `report` to their commands and parses arguments for a tool, with an
 * empty result meaning "go on" in both functions.
 */
#include "app/tools/tools.h"

#include <CLI/CLI.hpp>

#include <string_view>

#include "app/launcher.h"
#include "app/tools/lint.h"
#include "app/tools/map.h"
#include "app/tools/report.h"

namespace rd::app::tools {

std::optional<int> RunTool(int argc, const char* const* argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view name = argv[1];
  if (name == "lint") return Lint(argc, argv, stdout, stderr);
  if (name == "map") return MapCommand(argc, argv, stdout, stderr);
  if (name == "report") return ReportCommand(argc, argv, stdout, stderr);
  return std::nullopt;
}

std::optional<int> ParseTool(CLI::App& app, int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  try {
    // Leaves out the program's name, so the tool's name stands where CLI11 expects the program.
    app.parse(argc - 1, argv + 1);
  } catch (const CLI::CallForHelp&) {
    // Help is itself a ParseError in CLI11, so it has to be caught first.
    std::fputs(app.help().c_str(), out);
    return kOk;
  } catch (const CLI::ParseError& e) {
    std::fprintf(err, "ragdash %s: %s\n", argv[1], e.what());
    return kUsage;
  }
  return std::nullopt;
}

}  // namespace rd::app::tools

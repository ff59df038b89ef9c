#pragma once
// ragdash lint [--json] [--content DIR]: everything --check-content finds, then the rules a
// level must keep to be played through, judged on each level scene's survey (level_survey.h):
//   errors    a sector without targets; a target the chain of dashes from its sector's start never
//             kills; a target, start point or exit inside a solid collider; a trap or vision cone
//             that reaches a start point; a value a component would refuse while the level runs
//   warnings  a trap or cone that blocks the dash path at every moment of its cycle
// Each finding names the file, the JSON path of the nearest object the file writes and the
// object's path. Exit 2 with any error, else 0 (warnings listed).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/tools/level_survey.h"

namespace rd {
class World;
struct LoadedScene;
}  // namespace rd

namespace rd::app::tools {

struct Finding {
  bool error = true;
  std::string rule;  // "content", "no-targets", "unreachable", "inside-solid", "trap-on-start",
                     // "cone-on-start", "refused-value", "trap-blocks-path", "cone-blocks-path"
  std::string file, json, object, message;
};

// The level scenes of a content folder, loaded and surveyed. Keeps the objects the surveys point
// at alive.
struct ContentSurvey {
  ContentSurvey();
  ~ContentSurvey();
  std::unique_ptr<World> world;
  std::vector<std::unique_ptr<LoadedScene>> scenes;  // by build index; null where a scene fails
  std::vector<LevelSurvey> surveys;                  // by build index
  std::vector<std::string> loadErrors;               // one per scene that does not load
};

// Loads and surveys every scene of the build list.
std::unique_ptr<ContentSurvey> SurveyContent(const std::string& contentFolder);

// The findings of the level rules on one survey (not those of --check-content).
std::vector<Finding> LintLevel(const LevelSurvey& survey, const std::string& contentFolder);

int Lint(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
// The same with parsed arguments.
int Lint(const std::string& contentFolder, bool json, std::FILE* out, std::FILE* err);

}  // namespace rd::app::tools

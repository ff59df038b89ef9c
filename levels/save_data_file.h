#pragma once
// The save file's text to a record, and the checks of a decoded record against the build
// list. Apart from the file system and the world, so the reader can be tested and fuzzed on
// its own.

#include <string>
#include <string_view>
#include <vector>

#include "levels/save_data_wrapper.h"
#include "platform/json/result.h"

namespace rd::save_data_file {

// Decodes the whole text of a save file into `out` (changed only on success). Keys missing
// from the file take the defaults of a new record; unknown keys are ignored. Read leniently,
// each with a line in `warnings`: a key given twice (its last value is taken, as older files
// may hold) and a Level below 1 (read as 1: level numbers count from 1). A fault (malformed
// text, a wrong type, a number out of range, nesting beyond the parser's limit) names
// `source` and the JSON path.
json::Result Decode(std::string_view text, const std::string& source, SaveDataWrapper& out,
                    std::vector<std::string>& warnings);

// Empty when every entry of the level order that can be played names a level scene of a build
// list of `sceneCount` scenes: a build index from 1 (0 is the main scene) up to
// sceneCount - 1. The entries played are those of LevelInfos, or Default while LevelInfos is
// empty; a Default never played is left alone, as records have always carried the main scene
// there. Otherwise names the first entry that does not, with its value and its JSON path, which
// begins with `root` (the place of the record in its file).
std::string LevelOrderFault(const LevelsData& levels, int sceneCount, std::string_view root = "");

}  // namespace rd::save_data_file

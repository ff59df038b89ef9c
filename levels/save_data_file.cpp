/*
 * Turns save text into a record and checks a record's level order against the scene count. Decode
 * fills a local record and a local warning list, then hands both over once parsing has succeeded.
 * LevelOrderFault only reads the order it is given and stops at the first bad entry.
 */
#include "levels/save_data_file.h"

#include <fmt/format.h>

#include "platform/json/json.h"

namespace rd::save_data_file {

json::Result Decode(std::string_view text, const std::string& source, SaveDataWrapper& out,
                    std::vector<std::string>& warnings) {
  json::ParseOptions parse;
  parse.source = source;
  parse.duplicate_keys = json::DuplicateKeys::LastWins;
  std::vector<std::string> found;
  parse.warnings = &found;
  SaveDataWrapper record;
  // Returning here leaves both `out` and `warnings` as the caller passed them; warnings gathered
  // before the fault are dropped.
  if (json::Result r = json::FromText(text, record, {}, parse); !r) return r;
  if (record.Level < 1) {
    found.push_back(fmt::format("{}: at /Level: {} is below 1; read as 1", source, record.Level));
    record.Level = 1;
  }
  out = std::move(record);
  warnings.insert(warnings.end(), found.begin(), found.end());
  return json::Result::Ok();
}

std::string LevelOrderFault(const LevelsData& levels, int sceneCount, std::string_view root) {
  const auto bad = [&](const LevelInfo& info) {
    // With sceneCount 10, indices 1 to 9 pass while 0 and 10 fail; with a count of 1 or less,
    // every index fails.
    return info.levelSceneIndex < 1 || info.levelSceneIndex >= sceneCount;
  };
  const auto describe = [&](std::string_view path, const LevelInfo& info) {
    return fmt::format(
        "at {}/levelsData/{}/levelSceneIndex: {} names no level scene (level scenes "
        "have build indices 1 to {})",
        root, path, info.levelSceneIndex, sceneCount - 1);
  };
  for (std::size_t i = 0; i < levels.LevelInfos.size(); ++i) {
    if (bad(levels.LevelInfos[i])) {
      return describe("LevelInfos/" + std::to_string(i), levels.LevelInfos[i]);
    }
  }
  if (levels.LevelInfos.empty() && bad(levels.Default)) return describe("Default", levels.Default);
  return {};
}

}  // namespace rd::save_data_file

#pragma once
// Outcome of decoding a document: success, or the first fault found with the JSON path
// (a JSON pointer such as "/levelsData/LevelInfos/2/levelSceneIndex"; empty for the
// document itself or for malformed text) and what was expected there.

#include <string>
#include <utility>

namespace rd::json {

struct Result {
  bool ok = true;
  std::string path;
  std::string message;
  std::string source;  // empty unless the reader was told where the text came from

  explicit operator bool() const { return ok; }

  // "save_data.json: at /Level: expected a 32-bit integer, got string"; without a source or a
  // path, those parts are left out.
  std::string Describe() const;

  static Result Ok() { return {}; }
  static Result Error(std::string path, std::string message) {
    return {false, std::move(path), std::move(message), {}};
  }
};

}  // namespace rd::json

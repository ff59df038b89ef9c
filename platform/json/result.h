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

  explicit operator bool() const { return ok; }

  // "at /Level: expected a 32-bit integer, got string"; just the message when there is no path.
  std::string Describe() const;

  static Result Ok() { return {}; }
  static Result Error(std::string path, std::string message) {
    return {false, std::move(path), std::move(message)};
  }
};

}  // namespace rd::json

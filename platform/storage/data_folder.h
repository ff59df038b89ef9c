#pragma once
// The application's private data folder: where the save file lives. A value, not a global:
// the launcher makes one (from the user's folder, or an explicit --data-dir) and hands it on.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/storage/files.h"
#include "platform/storage/result.h"

namespace rd::storage {

class DataFolder {
 public:
  // Uses `path` as the data folder, creating it and its parents when missing, and removes the
  // temporary files earlier runs left in it when they died inside a save (see
  // RemoveStaleTempFiles: open the folder before this run's first write to it). A relative
  // `path` is taken from the working folder; path() is absolute. Empty when it cannot be
  // created or is not a folder; `error`, when given, then says why.
  static std::optional<DataFolder> Open(std::string_view path, Result* error = nullptr);

  // The per-user folder for this application, as the platform defines it (on Linux under
  // $XDG_DATA_HOME or ~/.local/share). Empty when the platform has none, for example when
  // neither HOME nor XDG_DATA_HOME is set.
  static std::optional<DataFolder> ForUser(std::string_view organisation, std::string_view app,
                                           Result* error = nullptr);

  // Absolute, without a trailing separator.
  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view file) const { return PathJoin(path_, file); }

 private:
  explicit DataFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace rd::storage

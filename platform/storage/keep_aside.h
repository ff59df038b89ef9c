#pragma once
// Keeping a bad file for inspection instead of writing over it, without ever losing an
// earlier kept one to a later one.

#include <string>
#include <string_view>

#include "platform/storage/files.h"
#include "platform/storage/result.h"

namespace rd::storage {

// Moves the file at `path` to "<path><suffix>", or, when kept files exist already, to
// "<path><suffix>.N" numbered one above the highest of them, and syncs the folder; then
// removes the oldest kept files (lowest numbers, the unnumbered one first) so that at most
// `keep` remain. A kept file is never replaced. When `path` is a symbolic link, the file it
// leads to is moved, within its own folder, and the link stays. Names numbered above
// 999,999,999 are strays, neither counted nor removed. `kept_as`, when given, receives the new
// path.
Result KeepAside(const std::string& path, std::string_view suffix, int keep,
                 std::string* kept_as = nullptr, const WriteOptions& options = {});

}  // namespace rd::storage

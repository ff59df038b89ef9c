#pragma once
// Whole-file text IO for small files that must never be seen half-written (the save file).
// Paths are plain strings in the platform's form.

#include <functional>
#include <string>
#include <string_view>

#include "platform/storage/result.h"

namespace rd::storage {

// The platform's join: a relative `file` goes inside `folder`; an absolute one stands alone.
std::string PathJoin(std::string_view folder, std::string_view file);

// True when a regular file (or a link to one) is at `path`; folders do not count.
bool Exists(const std::string& path);

// Reads the whole file as bytes; `out` changes only on success.
Result ReadText(const std::string& path, std::string& out);

// The steps of WriteTextAtomic, in order, for the test seam below.
enum class WriteStage {
  CreateTemp,  // create a uniquely named temporary file beside the target
  Write,       // write the text into it
  Sync,        // flush it to the device and close it
  Rename,      // rename it over the target
  SyncFolder,  // flush the folder so the rename itself survives a power loss
};

enum class Fault {
  None,
  Fail,   // the step fails as a system error would (Write: the disk fills after half the text)
  Crash,  // the process dies before the step (Write: after half the text); nothing is cleaned up
};

struct WriteOptions {
  // Test seam, asked before each step.
  std::function<Fault(WriteStage)> fault;
};

// Replaces the file at `path` with `text` so that at every instant, crashes included, the path
// holds either the complete old file or the complete new one. A failure leaves the old file
// and removes the temporary one. The new file is readable by its owner only, as fits the
// private data folder. The folder must exist.
Result WriteTextAtomic(const std::string& path, std::string_view text,
                       const WriteOptions& options = {});

// Renames `path` to `new_path`, replacing whatever is there; used to keep an unreadable save
// file for inspection instead of overwriting it.
Result MoveAside(const std::string& path, const std::string& new_path);

}  // namespace rd::storage

#pragma once
// Whole-file text IO for small files that must never be seen half-written (the save file).
// Paths are plain strings in the platform's form.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/result.h"
#include "platform/storage/system_calls.h"

namespace rd::storage {

// The platform's join: a relative `file` goes inside `folder`; an absolute one stands alone.
std::string PathJoin(std::string_view folder, std::string_view file);

// True when a regular file (or a link to one) is at `path`; folders do not count.
bool Exists(const std::string& path);

// Reads the whole file as bytes; `out` changes only on success. `system`: the calls to make,
// null for the real ones.
Result ReadText(const std::string& path, std::string& out, SystemCalls* system = nullptr);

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
  // The calls the steps are made of; null for the real ones. Not owned.
  SystemCalls* system = nullptr;
};

// Replaces the file at `path` with `text` so that at every instant, crashes included, the path
// holds either the complete old file or the complete new one. A failure leaves the old file
// and removes the temporary one. When `path` is a symbolic link the file it leads to is
// replaced (the temporary file goes beside that file) and the link stays. A new file is
// readable by its owner only, as fits the private data folder. The folder must exist.
Result WriteTextAtomic(const std::string& path, std::string_view text,
                       const WriteOptions& options = {});

// The file a chain of symbolic links at `path` ends at (relative links taken from the folder
// of the link); `path` itself when it is not a link. The end need not exist. Fails for a
// loop or a chain longer than the system allows.
Result ResolveLinks(const std::string& path, std::string& out);

// Removes the temporary files WriteTextAtomic leaves when the process dies inside it: every
// "<name>.tmp.XXXXXX" regular file directly in `folder`, and, for each symbolic link directly
// in `folder`, the "<target>.tmp.XXXXXX" files beside the file the link leads to (where a write
// through the link makes them; nothing else in that folder is touched). Call it before this
// run's first write to the folder, since it cannot tell an earlier run's file from one being
// written now. Returns the paths removed.
std::vector<std::string> RemoveStaleTempFiles(const std::string& folder);

// Flushes the folder itself to the device, so a rename or a new name in it survives a power
// loss. A failure is logged, not reported: whatever was renamed is already visible.
void SyncFolder(const std::string& folder, const WriteOptions& options = {});

// Renames `path` to `new_path`, replacing whatever is there, and syncs the folder.
Result MoveAside(const std::string& path, const std::string& new_path,
                 const WriteOptions& options = {});

}  // namespace rd::storage

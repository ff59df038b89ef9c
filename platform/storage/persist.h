#pragma once
// Where the data folder is not the lasting store itself (a browser page keeps its files in
// memory and the lasting copy in the browser's database), the host is told of each write to
// it. On the desktop the folder is the disk: both do nothing.

#include <string>

namespace rd::storage {

// After a write to `path` succeeded: hands it on to the lasting store. Failures there are the
// host's to report (a page says so on screen); the write itself stands.
void PersistWrite(const std::string& path);

// After a write failed (the old file, if any, is untouched): lets the host show the player
// that progress is not being kept. The message has already been logged by the caller.
void ReportUnwritten(const std::string& message);

}  // namespace rd::storage

#include "platform/storage/persist.h"

#include <emscripten.h>

namespace rd::storage {

// The page (web/shell.js) owns the database sync: it coalesces requests, so a burst of
// writes costs one sync, and it shows on screen when one fails.
void PersistWrite(const std::string& path) {
  EM_ASM({ if (Module.ragdashPersist) Module.ragdashPersist(UTF8ToString($0)); }, path.c_str());
}

void ReportUnwritten(const std::string& message) {
  EM_ASM({ if (Module.ragdashUnsaved) Module.ragdashUnsaved(UTF8ToString($0)); }, message.c_str());
}

}  // namespace rd::storage

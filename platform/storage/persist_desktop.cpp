/*
 * Gives both persistence hooks empty bodies, so shared callers need no platform check.
 */
#include "platform/storage/persist.h"

namespace rd::storage {

void PersistWrite(const std::string&) {}
void ReportUnwritten(const std::string&) {}

}  // namespace rd::storage

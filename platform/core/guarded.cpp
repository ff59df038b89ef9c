/*
 * Recovers the message by rethrowing the exception in flight, so it must run inside a catch
 * handler; otherwise the bare throw terminates.
 */
#include "platform/core/guarded.h"

#include <string>

namespace rd::detail {

void LogFailure(std::string_view moment, std::string_view who) {
  std::string what;
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown error";
  }
  if (who.empty())
    log::Errorf("{}: {}", moment, what);
  else
    log::Errorf("{} of {}: {}", moment, who, what);
}

}  // namespace rd::detail

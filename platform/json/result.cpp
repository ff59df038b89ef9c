/*
 * Builds the text of a Result by prefixing the message with whichever of source and path is set.
 */
#include "platform/json/result.h"

namespace rd::json {

std::string Result::Describe() const {
  if (ok) return "ok";
  std::string text = source.empty() ? std::string() : source + ": ";
  if (!path.empty()) text += "at " + path + ": ";
  return text + message;
}

}  // namespace rd::json

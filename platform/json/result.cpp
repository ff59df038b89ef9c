#include "platform/json/result.h"

namespace rd::json {

std::string Result::Describe() const {
  if (ok) return "ok";
  if (path.empty()) return message;
  return "at " + path + ": " + message;
}

}  // namespace rd::json

#pragma once
// Outcome of a storage operation. The message names the path and the system's reason, ready
// for the log: "cannot read /data/save_data.json: No such file or directory".

#include <string>
#include <utility>

namespace rd::storage {

struct Result {
  bool ok = true;
  std::string message;
  int sys_error = 0;  // the errno behind the failure, 0 when there was none

  explicit operator bool() const { return ok; }

  static Result Ok() { return {}; }
  static Result Error(std::string message, int sys_error = 0) {
    return {false, std::move(message), sys_error};
  }
};

}  // namespace rd::storage

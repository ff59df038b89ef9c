/*
 * Tracks where in the document decoding stands, as a stack of escaped segments that each PathScope
 * pops again, so scopes must end in reverse order of creation.
 */
#include "platform/json/context.h"

namespace rd::json {

ReadContext::PathScope ReadContext::At(std::string_view key) {
  std::string segment;
  segment.reserve(key.size());
  for (char c : key) {
    // Escaping per character never escapes its own output: key "a/b~c" becomes "a~1b~0c".
    if (c == '~') {
      segment += "~0";
    } else if (c == '/') {
      segment += "~1";
    } else {
      segment += c;
    }
  }
  segments_.push_back(std::move(segment));
  return PathScope(*this);
}

ReadContext::PathScope ReadContext::At(std::size_t index) {
  segments_.push_back(std::to_string(index));
  return PathScope(*this);
}

std::string ReadContext::Path() const {
  std::string path;
  for (const std::string& s : segments_) {
    path += '/';
    path += s;
  }
  return path;
}

bool ReadContext::Fail(std::string message) {
  if (error_.ok) error_ = Result::Error(Path(), std::move(message));
  return false;
}

}  // namespace rd::json

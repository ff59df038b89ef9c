#pragma once
// Text to Document, bounded for files anyone may have edited or damaged: nesting is limited
// (the tree and everything that walks it recurse once per level), duplicate keys are caught,
// and every fault the JSON library can raise comes back as a Result instead of an exception.
//
// Where a fault is reported: malformed text (a syntax error, invalid UTF-8, an empty file)
// has no JSON path and gives the line and column in the message; a value fault (a number
// beyond the range of a double), a duplicate key or nesting past the limit names the JSON
// path where it was met.

#include <string>
#include <string_view>
#include <vector>

#include "platform/json/codec.h"
#include "platform/json/result.h"

namespace rd::json {

// Far above any real file (the deepest scene object tree is a few dozen levels), far below
// where building or walking the tree could run out of stack.
inline constexpr int kMaxDepth = 256;

enum class DuplicateKeys {
  Error,     // content: two values for one key is a mistake to fix, not a choice to guess
  LastWins,  // save files written by older versions: keep the last value, report a warning
};

struct ParseOptions {
  std::string source;  // the file name put in Result::source and in warnings
  int max_depth = kMaxDepth;  // objects and arrays nested more deeply are a fault
  DuplicateKeys duplicate_keys = DuplicateKeys::Error;
  // With LastWins, one line per duplicate key ("FILE: at PATH: duplicate key ..."); may be null.
  std::vector<std::string>* warnings = nullptr;
};

// Strict JSON (no comments, nothing after the document). `out` changes only on success.
Result Parse(std::string_view text, Document& out, const ParseOptions& options = {});

}  // namespace rd::json

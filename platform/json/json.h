#pragma once
// Plain records to JSON text and back, through their Describe lists (see describe.h) and the
// Codec customisation point (see codec.h). Keys are written in declaration order, every field
// every time.
//
// Reading: keys missing from the document keep the record's current value; unknown keys are
// ignored unless ReadOptions says otherwise. FromText and Overwrite are all-or-nothing: on any
// fault the record is left exactly as it was and the Result names the JSON path and what was
// expected there.

#include <cassert>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json/codec.h"
#include "platform/json/context.h"
#include "platform/json/parse.h"
#include "platform/json/result.h"

namespace rd::json {

enum class Style {
  Compact,   // one line, no spaces
  Indented,  // pretty-printed with 4 spaces
};

// Text of a document. Invalid UTF-8 in strings is replaced (U+FFFD) rather than refused.
std::string Dump(const Document& doc, Style style);

template <class T>
Document ToJson(const T& value, WriteContext& ctx) {
  Document doc;
  WriteValue(value, doc, ctx);
  return doc;
}

template <class T>
Document ToJson(const T& value) {
  WriteContext ctx;
  return ToJson(value, ctx);
}

template <class T>
std::string ToText(const T& record, Style style) {
  return Dump(ToJson(record), style);
}

// Decodes straight into `out` for loaders that build objects which cannot be copied (scene
// components). Unlike FromText, a failure may leave `out` partly written: the caller decodes
// into an object it throws away on failure. The context keeps its first fault, so reuse one
// context only while every call so far succeeded.
template <class T>
Result FromJson(const Document& doc, T& out, ReadContext& ctx) {
  [[maybe_unused]] const bool failed_before = ctx.failed();
  const bool ok = ReadValue(doc, out, ctx);
  assert((failed_before || ok == !ctx.failed()) && "a Codec fails through ctx.Fail, and only then");
  return ok ? Result::Ok() : ctx.error();
}

namespace detail {
inline Result FromSource(Result r, const ParseOptions& parse) {
  r.source = parse.source;
  return r;
}
}  // namespace detail

// Decodes into a copy of `record` and commits only on success. `parse` bounds the text and
// names its source in the Result (see parse.h).
template <class T>
Result Overwrite(std::string_view text, T& record, ReadOptions options = {}, const ParseOptions& parse = {}) {
  Document doc;
  if (Result parsed = Parse(text, doc, parse); !parsed) return parsed;
  T copy = record;
  ReadContext ctx(options);
  if (Result r = FromJson(doc, copy, ctx); !r) return detail::FromSource(std::move(r), parse);
  record = std::move(copy);
  return Result::Ok();
}

// A fresh default T overwritten by the document; `out` changes only on success.
template <class T>
Result FromText(std::string_view text, T& out, ReadOptions options = {}, const ParseOptions& parse = {}) {
  Document doc;
  if (Result parsed = Parse(text, doc, parse); !parsed) return parsed;
  T fresh{};
  ReadContext ctx(options);
  if (Result r = FromJson(doc, fresh, ctx); !r) return detail::FromSource(std::move(r), parse);
  out = std::move(fresh);
  return Result::Ok();
}

}  // namespace rd::json

#include "platform/json/json.h"

namespace rd::json {

std::string Dump(const Document& doc, Style style) {
  const int indent = style == Style::Indented ? 4 : -1;
  return doc.dump(indent, ' ', false, Document::error_handler_t::replace);
}

Result Parse(std::string_view text, Document& out) {
  try {
    out = Document::parse(text.begin(), text.end(), nullptr, true, false);
    return Result::Ok();
  } catch (const Document::parse_error& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag; keep "parse error at line
    // L, column C: ..." which is what a person editing the file needs.
    std::string_view what = e.what();
    if (const auto tag_end = what.find("] "); tag_end != std::string_view::npos) {
      what.remove_prefix(tag_end + 2);
    }
    return Result::Error("", "malformed JSON: " + std::string(what));
  }
}

}  // namespace rd::json

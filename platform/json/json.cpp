/*
 * Serialises a document to text through the JSON library.
 */
#include "platform/json/json.h"

namespace rd::json {

std::string Dump(const Document& doc, Style style) {
  // A negative indent gives one line; 0 would still insert newlines.
  const int indent = style == Style::Indented ? 4 : -1;
  return doc.dump(indent, ' ', false, Document::error_handler_t::replace);
}

}  // namespace rd::json

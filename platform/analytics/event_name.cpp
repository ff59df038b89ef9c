/*
 * Checks an event name part by part from the left and returns a message for the first broken rule,
 * or an empty string. Each part is tested for its count, then emptiness, length and characters, so
 * one name yields one reason. No state is kept between calls.
 */
#include "platform/analytics/event_name.h"

#include <fmt/format.h>

#include <string_view>

namespace rd::analytics {
namespace {

bool Allowed(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::string_view(" -_.()!?").find(c) != std::string_view::npos;
}

// Printable form of a refused character for the log: control and non-ASCII bytes as hex.
std::string Shown(char c) {
  // Where char is signed, a byte such as 0xc3 is negative; the cast makes it 195, which prints as
  // c3.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7f) return fmt::format("'{}'", c);
  return fmt::format("byte 0x{:02x}", u);
}

}  // namespace

std::string EventNameError(std::string_view name) {
  if (name.empty()) return "the name is empty";
  int part = 0;
  size_t begin = 0;
  while (true) {
    const size_t end = name.find(':', begin);
    const std::string_view text =
        name.substr(begin, end == std::string_view::npos ? end : end - begin);
    ++part;
    if (part > kMaxEventNameParts) {
      return fmt::format("it has more than {} parts separated by ':'", kMaxEventNameParts);
    }
    if (text.empty()) return fmt::format("part {} is empty", part);
    if (text.size() > static_cast<size_t>(kMaxEventNamePartLength)) {
      return fmt::format("part {} has {} characters, more than {}", part, text.size(),
                         kMaxEventNamePartLength);
    }
    for (size_t i = 0; i < text.size(); ++i) {
      if (!Allowed(text[i])) {
        return fmt::format(
            "part {} holds {} at position {}; allowed are letters, digits, space "
            "and -_.()!?",
            part, Shown(text[i]), i + 1);
      }
    }
    if (end == std::string_view::npos) return {};
    // For "a:" this sets begin to 2, the name's size, where substr still gives an empty view, so a
    // trailing colon is refused as "part 2 is empty".
    begin = end + 1;
  }
}

}  // namespace rd::analytics

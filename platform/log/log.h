#pragma once
// The game's two log channels. Console lines go to stdout exactly as the game writes
// them (the game's tags and colour mark-up are part of the text); errors go to stderr.
// Tests capture both through LogCapture instead of reading the streams.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace rd::log {

void Info(std::string_view line);
// One line of two parts, written without joining them first: for lines a frame writes.
void Info(std::string_view head, std::string_view tail);
void Error(std::string_view line);

template <class... A>
void Infof(fmt::format_string<A...> f, A&&... a) {
  Info(fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Errorf(fmt::format_string<A...> f, A&&... a) {
  Error(fmt::format(f, std::forward<A>(a)...));
}

// While alive, lines are recorded here instead of being printed. Captures nest: the
// innermost one receives the lines. Main thread only.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> info;
  std::vector<std::string> errors;

  bool HasInfo(std::string_view line) const;
  bool ErrorContains(std::string_view part) const;

 private:
  LogCapture* previous_;
};

}  // namespace rd::log

/*
 * Sends each line to a standard stream or, while a capture is alive, into that capture's vectors.
 * Captures form a stack linked through previous_, so they must be destroyed in reverse order of
 * creation.
 */
#include "platform/log/log.h"

#include <algorithm>
#include <cstdio>

namespace rd::log {
namespace {
LogCapture* g_capture = nullptr;
}

void Info(std::string_view line) {
  if (g_capture) {
    g_capture->info.emplace_back(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Info(std::string_view head, std::string_view tail) {
  if (g_capture) {
    // Joined into one entry, so head "a" and tail "b" are found by HasInfo as "ab", which compares
    // whole lines.
    std::string& line = g_capture->info.emplace_back(head);
    line += tail;
    return;
  }
  std::fwrite(head.data(), 1, head.size(), stdout);
  std::fwrite(tail.data(), 1, tail.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Error(std::string_view line) {
  if (g_capture) {
    g_capture->errors.emplace_back(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::HasInfo(std::string_view line) const {
  return std::find(info.begin(), info.end(), line) != info.end();
}

// Matches a substring of a single entry; text spread over two entries is not found.
bool LogCapture::ErrorContains(std::string_view part) const {
  return std::any_of(errors.begin(), errors.end(),
                     [&](const std::string& e) { return e.find(part) != std::string::npos; });
}

}  // namespace rd::log

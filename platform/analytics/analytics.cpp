#include "platform/analytics/analytics.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/analytics/event_name.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/storage/storage.h"

namespace rd {
namespace {

// Whether a non-empty file does not end with a line break; false when it cannot be read.
bool EndsInsideALine(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool torn = false;
  if (std::fseek(f, -1, SEEK_END) == 0) torn = std::fgetc(f) != '\n';
  std::fclose(f);
  return torn;
}

}  // namespace

Analytics::Analytics(World& world) : world_(world) {}

void Analytics::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  // A generator of its own: the shared one is the replay stream of the game's draws, which an
  // id drawn from entropy must not disturb.
  Random entropy;
  session_id_ = fmt::format("{:016x}{:016x}", entropy.Bits(), entropy.Bits());
  start_time_ = world_.clock().realTime;
  next_seq_ = 1;

  const std::string& folder_path = world_.Service<AppPaths>().dataFolder;
  storage::Result error;
  const auto folder =
      folder_path.empty() ? std::nullopt : storage::DataFolder::Open(folder_path, &error);
  if (!folder) {
    log::Errorf(
        "[ANALYTICS] no private data folder ({}); design events of this session are dropped",
        folder_path.empty() ? std::string("none set") : error.message);
    return;
  }
  queue_path_ = folder->PathOf(kQueueFileName);
  needs_line_break_ = EndsInsideALine(queue_path_);
}

void Analytics::DesignEvent(std::string_view name) {
  if (!initialized_) {
    log::Errorf("[ANALYTICS] design event \"{}\" dropped: the service is not initialised", name);
    return;
  }
  if (const std::string why = analytics::EventNameError(name); !why.empty()) {
    log::Errorf("[ANALYTICS] design event \"{}\" dropped: {}", name, why);
    return;
  }
  if (queue_path_.empty()) return;  // Initialize has said why

  DesignEventRecord record;
  record.event = std::string(name);
  record.session = session_id_;
  record.seq = next_seq_;
  record.time = world_.clock().realTime - start_time_;
  std::string line = json::ToText(record, json::Style::Compact);
  line.push_back('\n');
  if (Append(line)) ++next_seq_;
}

bool Analytics::Append(const std::string& line) {
  // One write of the whole line to a file opened for appending: a reader never sees two
  // lines interleaved, and a crash can tear only the last one.
  const int fd = ::open(queue_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    log::Errorf("[ANALYTICS] cannot open {}: {}; design event dropped", queue_path_,
                std::strerror(errno));
    return false;
  }
  const std::string text = needs_line_break_ ? "\n" + line : line;
  int err = storage::SystemCalls::Real().WriteAll(fd, text.data(), text.size()) ? 0 : errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    log::Errorf("[ANALYTICS] cannot write {}: {}; design event dropped", queue_path_,
                std::strerror(err));
    // What did reach the file may be a torn line.
    needs_line_break_ = true;
    return false;
  }
  needs_line_break_ = false;
  return true;
}

}  // namespace rd

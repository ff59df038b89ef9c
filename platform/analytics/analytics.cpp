#include "platform/analytics/analytics.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/analytics/event_name.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/storage/persist.h"
#include "platform/storage/storage.h"

namespace rd {
namespace {

// What start-up finds in the queue file's place.
struct QueueFile {
  std::string notRegular;  // what it is instead of a regular file ("a FIFO"); empty when usable
  bool torn = false;       // a non-empty file that does not end with a line break
};

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

QueueFile Inspect(const std::string& path) {
  QueueFile file;
  // Without waiting: opening a FIFO for reading blocks until something opens it for writing,
  // which would hold the start-up for good.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Absent is the first run; unreadable is for the append to report.
  if (fd < 0) return file;
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      file.notRegular = KindOf(st.st_mode);
    } else if (st.st_size > 0) {
      char last = '\n';
      file.torn = ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
    }
  }
  ::close(fd);
  return file;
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
  const std::string path = folder->PathOf(kQueueFileName);
  const QueueFile file = Inspect(path);
  if (!file.notRegular.empty()) {
    log::Errorf("[ANALYTICS] {} is {}, not a regular file; design events of this session are "
                "dropped",
                path, file.notRegular);
    return;
  }
  queue_path_ = path;
  needs_line_break_ = file.torn;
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
  if (Append(line)) {
    ++next_seq_;
    storage::PersistWrite(queue_path_);
  }
}

bool Analytics::Append(const std::string& line) {
  storage::SystemCalls& sys = storage::SystemCalls::Or(system_);
  // One write of the whole line to a file opened for appending: a reader never sees two
  // lines interleaved, and a crash can tear only the last one.
  const int fd = sys.OpenAppend(queue_path_.c_str());
  if (fd < 0) {
    log::Errorf("[ANALYTICS] cannot open {}: {}; design event dropped", queue_path_,
                std::strerror(errno));
    return false;
  }
  // Replaced since start-up by something a write could block on or never reach a file through.
  struct stat st {};
  const bool known = sys.Stat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    const std::string why = known ? "not a regular file" : std::strerror(errno);
    sys.Close(fd);
    log::Errorf("[ANALYTICS] cannot write {}: {}; design event dropped", queue_path_, why);
    return false;
  }
  const std::string text = needs_line_break_ ? "\n" + line : line;
  if (!sys.WriteAll(fd, text.data(), text.size())) {
    const int err = errno;
    // Part of the line may have reached the file before the disk filled. Cut it back out, so
    // the queue stays one whole object per line; only when that fails too does the torn part
    // stay, and the next line starts on a fresh line.
    if (sys.Truncate(fd, st.st_size) != 0) {
      log::Errorf("[ANALYTICS] cannot cut {} back to its last whole line: {}", queue_path_,
                  std::strerror(errno));
      needs_line_break_ = true;
    }
    sys.Close(fd);
    log::Errorf("[ANALYTICS] cannot write {}: {}; design event dropped", queue_path_,
                std::strerror(err));
    return false;
  }
  if (sys.Close(fd) != 0) {
    log::Errorf("[ANALYTICS] cannot write {}: {}; design event dropped", queue_path_,
                std::strerror(errno));
    // What did reach the file may be a torn line.
    needs_line_break_ = true;
    return false;
  }
  needs_line_break_ = false;
  return true;
}

}  // namespace rd

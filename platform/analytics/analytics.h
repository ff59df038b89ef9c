#pragma once
// Design events for the analytics service, identified by a name alone. A World service:
// world.Service<Analytics>().
//
// Events are not sent from here: each one is appended as one JSON line (DesignEventRecord) to
// "analytics.jsonl" in the private data folder before DesignEvent returns. That file is the
// offline queue a separate uploader drains; it is never truncated here, so it survives restarts
// and holds the lines of every session until drained. A line survives a crash of the game as
// soon as DesignEvent has returned (it is in the system's hands; it is not synced to the device,
// which would stall the frame).
//
// Faults are the service's own business and never reach the game: a refused name, an event
// before Initialize, a data folder that cannot be written, each drops that one event and says
// why in the error log. An append the system cuts short (a full disk) is cut back out of the
// file, so the queue holds whole lines only. A queue file that is not a regular file (a FIFO, a
// device, a folder) is never waited on: the session queues nothing and the log says so once.

#include <cstdint>
#include <string>
#include <string_view>

namespace rd {

class World;
namespace storage {
class SystemCalls;
}

// One queued design event, as one line of the queue file (keys in this order).
struct DesignEventRecord {
  std::string event;    // the design event name
  std::string session;  // id of the session that sent it
  int64_t seq = 0;      // 1 for the session's first queued event, then one more for each
  double time = 0;      // seconds of real time from the session's start to the event

  template <class F>
  static void Describe(F& f) {
    f.Field("event", &DesignEventRecord::event);
    f.Field("session", &DesignEventRecord::session);
    f.Field("seq", &DesignEventRecord::seq);
    f.Field("time", &DesignEventRecord::time);
  }
};

class Analytics {
 public:
  static constexpr std::string_view kQueueFileName = "analytics.jsonl";

  explicit Analytics(World& world);
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Opens the session of this run: a fresh random id and the real time it started. One
  // session per world: later calls keep the session that is open.
  void Initialize();
  bool initialized() const { return initialized_; }

  // Queues a design event (see the rule of event_name.h) under the open session.
  void DesignEvent(std::string_view name);

  // 32 lowercase hexadecimal digits; empty before Initialize.
  const std::string& sessionId() const { return session_id_; }
  // Full path of the queue file; empty when events are not queued in this session (no usable
  // data folder, or something other than a regular file in the queue file's place).
  const std::string& queuePath() const { return queue_path_; }

  // Test seam: the calls an append is made of; null (the default) for the real ones. Not owned.
  void useSystemCalls(storage::SystemCalls* system) { system_ = system; }

 private:
  bool Append(const std::string& line);

  World& world_;
  bool initialized_ = false;
  std::string session_id_;
  double start_time_ = 0;
  int64_t next_seq_ = 1;
  std::string queue_path_;
  // The queue file ended in a torn line (a crash inside a write, or a failed append that could
  // not be cut back); the next line starts on a fresh line so it stays readable.
  bool needs_line_break_ = false;
  storage::SystemCalls* system_ = nullptr;
};

}  // namespace rd

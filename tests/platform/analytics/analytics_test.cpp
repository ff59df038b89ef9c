/*
 * Checks the event queue from the name of an event to the bytes on disk: an accepted event becomes
 * one JSON line at the end of analytics.jsonl in the data folder. Each fixture test gets a
 * temporary folder, a World plays one run of the game over it, and its Analytics service has to be
 * initialized before events are stored. The tests read the file itself back and use LogCapture to
 * see what was refused. The failure tests put something else in the file's place, or swap in
 * system calls that run out of room, and check that stored lines stay as they were and that a
 * dropped event uses up no sequence number.
 */
#include "platform/analytics/analytics.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/analytics/event_name.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "tests/platform/storage/recording_calls.h"

namespace rd {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::MatchesRegex;

TEST(EventName, AcceptsWhatTheServiceAccepts) {
  // The samples sit on the limits: five parts, 64 characters in one part, and the lowest 32-bit
  // integer as level and stage number, so an int formatted into a name stays acceptable.
  const char* valid[] = {
      "a",
      "gamestart:lvl_1:stage_1",
      "fail:lvl_-2147483648:stage_-2147483648",
      "a:b:c:d:e",
      "Sp ace-_.()!?09",
      "azAZ09:zebra:Zz",  // the ends of each character range
      "x234567890123456789012345678901234567890123456789012345678901234",  // 64 characters
  };
  // An empty result means the name is accepted; anything else is the reason for refusing it.
  for (const char* name : valid) EXPECT_EQ(analytics::EventNameError(name), "") << name;
}

TEST(EventName, RefusesWithTheReason) {
  struct Case {
    std::string name;
    const char* reason;
  };
  // Parts and positions count from 1: in "lvl/1" the slash has index 3 and is reported at position
  // 4, and "a:" has an empty part 2. A character outside ASCII is reported by its first byte, here
  // 0xc3 of a two-byte UTF-8 sequence. Each reason is matched as a fragment, so the wording around
  // it may change.
  const Case cases[] = {
      {"", "empty"},
      {":a", "part 1 is empty"},
      {"a:", "part 2 is empty"},
      {"a::b", "part 2 is empty"},
      {"a:b:c:d:e:f", "more than 5 parts"},
      {"a:" + std::string(65, 'x'), "part 2 has 65 characters"},
      {"lvl/1", "'/' at position 4"},
      {"a\tb", "byte 0x09"},
      {"caf\xc3\xa9", "byte 0xc3"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(analytics::EventNameError(c.name), HasSubstr(c.reason)) << c.name;
  }
}

// A fresh private data folder per test; each "run" of the game is a World of its own.
class AnalyticsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rd-analytics-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so the pattern has to be a writable string
    // and names the real folder only after this call. A fatal failure in SetUp makes gtest skip
    // the test body.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Sets the data folder before the caller can initialize Analytics, so the path is in place when
  // the session opens. Calling it twice with the same folder plays a restart of the game.
  std::unique_ptr<World> Run(const fs::path& data) {
    auto world = std::make_unique<World>();
    world->Service<AppPaths>().dataFolder = data.string();
    return world;
  }

  // Reads the file from disk at each call, so it shows what has been written so far; a missing
  // file gives an empty list. A last piece without a line break is returned as a line too, so torn
  // tails are counted.
  std::vector<std::string> Lines() const {
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // ordered_json keeps the fields in file order. A line that does not parse throws, which fails
  // the calling test.
  std::vector<nlohmann::ordered_json> Records() const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& l : Lines()) out.push_back(nlohmann::ordered_json::parse(l));
    return out;
  }

  fs::path dir;
};

TEST_F(AnalyticsTest, QueuesOneLinePerEventBeforeTheCallReturns) {
  auto world = Run(dir);
  world->Step(2.0 / 10);  // the session starts after some real time has passed
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  // The fixed length of 32 also matters further down, where the byte length of a queue line is
  // worked out from it.
  EXPECT_THAT(a.sessionId(), MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(a.queuePath(), (dir / "analytics.jsonl").string());

  a.DesignEvent("gamestart:lvl_1:stage_1");
  // Read while the service is still alive, so the line must have reached the file inside the call
  // and not at shutdown.
  EXPECT_EQ(Lines().size(), 1u);
  world->Step(0.25);
  world->Step(0.25);
  a.DesignEvent("start:lvl_1:stage_1");

  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  // Compared as raw text, so the order of the fields and the lack of spaces count too. The time is
  // 0.0 although the world has already run for 0.2 s, because it is measured from Initialize.
  EXPECT_EQ(Lines()[0], "{\"event\":\"gamestart:lvl_1:stage_1\",\"session\":\"" + a.sessionId() +
                            "\",\"seq\":1,\"time\":0.0}");
  EXPECT_EQ(records[1]["event"], "start:lvl_1:stage_1");
  EXPECT_EQ(records[1]["session"], a.sessionId());
  EXPECT_EQ(records[1]["seq"], 2);
  // Two steps of 0.25 s have passed since Initialize, which makes 0.5.
  EXPECT_DOUBLE_EQ(records[1]["time"].get<double>(), 0.5);
}

TEST_F(AnalyticsTest, TheQueueSurvivesRestartsAndEachRunIsANewSession) {
  std::string first_session;
  {
    // The inner scope destroys this World, ending the first run, before the second one works on
    // the same file.
    auto world = Run(dir);
    Analytics& a = world->Service<Analytics>();
    a.Initialize();
    a.Initialize();  // a second call keeps the open session
    first_session = a.sessionId();
    a.DesignEvent("first");
    a.DesignEvent("second");
  }
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  EXPECT_NE(a.sessionId(), first_session);
  a.DesignEvent("third");

  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["session"], first_session);
  EXPECT_EQ(records[1]["seq"], 2);
  EXPECT_EQ(records[2]["event"], "third");
  EXPECT_EQ(records[2]["session"], a.sessionId());
  // Numbering starts again at 1 in each session, so a line is identified by session and seq
  // together and not by seq alone.
  EXPECT_EQ(records[2]["seq"], 1);
}

TEST_F(AnalyticsTest, ARefusedNameIsNotQueuedAndTakesNoSequenceNumber) {
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  log::LogCapture cap;
  a.DesignEvent("complete:lvl/3");
  a.DesignEvent("complete:lvl_3:stage_4");
  ASSERT_EQ(cap.errors.size(), 1u);
  EXPECT_THAT(cap.errors[0], HasSubstr("complete:lvl/3"));
  EXPECT_THAT(cap.errors[0], HasSubstr("'/'"));
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  // The accepted event came second but holds number 1, so a number is given out only after the
  // name has passed.
  EXPECT_EQ(records[0]["seq"], 1);
}

TEST_F(AnalyticsTest, ASecondInitializeKeepsTheSessionAndItsSequence) {
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  const std::string session = a.sessionId();
  a.DesignEvent("first");
  world->Step(0.25);
  world->Step(0.25);
  // If this call opened a new session, the next record would show seq 1 and time 0.0 instead of 2
  // and 0.5.
  a.Initialize();
  a.DesignEvent("second");
  EXPECT_EQ(a.sessionId(), session);
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]["session"], session);
  EXPECT_EQ(records[1]["seq"], 2);
  EXPECT_DOUBLE_EQ(records[1]["time"].get<double>(), 0.5) << "the session's start stays";
}

// An event the queue file refused is not queued, so the next one takes its number: the
// uploader reads a gap in seq as a lost line.
TEST_F(AnalyticsTest, AFailedAppendLeavesNoHoleInTheSequence) {
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  a.DesignEvent("first");
  const std::string kept = Lines()[0];
  // The session is already open, so the failure hits the append and not start-up. The real file is
  // only moved aside, which lets the test check later that its first line is unchanged.
  fs::rename(dir / "analytics.jsonl", dir / "queue.bak");
  fs::create_directory(dir / "analytics.jsonl");  // the append cannot open it
  log::LogCapture cap;
  a.DesignEvent("refused");
  EXPECT_TRUE(cap.ErrorContains("design event dropped"));
  // The folder has to go first, because a file cannot be renamed over a directory.
  fs::remove(dir / "analytics.jsonl");
  fs::rename(dir / "queue.bak", dir / "analytics.jsonl");
  a.DesignEvent("third");

  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Lines()[0], kept);
  EXPECT_EQ(records[1]["event"], "third");
  EXPECT_EQ(records[1]["seq"], 2);
}

TEST_F(AnalyticsTest, AnEventBeforeInitializeIsDropped) {
  auto world = Run(dir);
  log::LogCapture cap;
  world->Service<Analytics>().DesignEvent("early");
  EXPECT_TRUE(cap.ErrorContains("not initialised"));
  // Dropping the event must not leave an empty queue file behind either.
  EXPECT_FALSE(fs::exists(dir / "analytics.jsonl"));
}

TEST_F(AnalyticsTest, CreatesAMissingDataFolder) {
  // Neither of the two levels exists yet, so both have to be created before the first line can be
  // stored.
  auto world = Run(dir / "nested" / "data");
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  a.DesignEvent("x");
  EXPECT_TRUE(fs::exists(dir / "nested" / "data" / "analytics.jsonl"));
}

TEST_F(AnalyticsTest, WithoutADataFolderEventsAreDroppedAndTheGameGoesOn) {
  struct Case {
    const char* what;
    std::string folder;
  };
  // A plain file sits where the folder should be, so no folder can be created there; this has to
  // end in the same refusal as having no path.
  std::ofstream(dir / "a-file") << "not a folder";
  const Case cases[] = {{"none set", ""}, {"not a folder", (dir / "a-file").string()}};
  for (const Case& c : cases) {
    // A World per case keeps the refusal of one case from carrying over to the next.
    World world;
    world.Service<AppPaths>().dataFolder = c.folder;
    log::LogCapture cap;
    Analytics& a = world.Service<Analytics>();
    a.Initialize();
    EXPECT_TRUE(cap.ErrorContains("no private data folder")) << c.what;
    a.DesignEvent("x");
    EXPECT_EQ(cap.errors.size(), 1u) << c.what;  // said once, at Initialize
    EXPECT_TRUE(a.queuePath().empty()) << c.what;
  }
}

TEST_F(AnalyticsTest, ALineTornByACrashDoesNotSpoilTheNextOne) {
  // Plants one whole line and one that stops in the middle of a key with no line break, as a
  // process killed while writing would leave it.
  std::ofstream(dir / "analytics.jsonl", std::ios::binary)
      << "{\"event\":\"a\",\"session\":\"s\",\"seq\":1,\"time\":0.0}\n{\"event\":\"b\",\"ses";
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  a.DesignEvent("after:restart");
  a.DesignEvent("again");
  const auto lines = Lines();
  // Two planted lines and two new ones. The fragment is closed with a line break before the next
  // event goes in; without it, "after:restart" would be glued to the fragment and neither could be
  // parsed.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "{\"event\":\"b\",\"ses");
  EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "after:restart");
  EXPECT_EQ(nlohmann::json::parse(lines[3])["event"], "again");
}

// Whatever sits in the queue file's place, start-up and every event go on at once: a FIFO with
// no writer would block the open for good, a device would swallow the lines.
TEST_F(AnalyticsTest, AQueueFileThatIsNotARegularFileIsNeverWaitedOnAndNeverWritten) {
  struct Case {
    const char* what;
    const char* kind;
  };
  const Case cases[] = {{"fifo", "a FIFO"}, {"device", "a device"}, {"folder", "a folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = dir / c.what;
    fs::create_directory(data);
    const fs::path queue = data / "analytics.jsonl";
    const std::string what = c.what;
    if (what == "fifo") {
      ASSERT_EQ(::mkfifo(queue.c_str(), 0600), 0);
    } else if (what == "device") {
      // The expected message speaks of a device and not of a link, so it is the target of the link
      // that decides.
      fs::create_symlink("/dev/null", queue);
    } else {
      fs::create_directory(queue);
    }

    auto world = Run(data);
    Analytics& a = world->Service<Analytics>();
    log::LogCapture cap;
    // Runs on a second thread so that a blocking open shows up as a timeout instead of hanging the
    // test. Two events follow Initialize, yet one error is expected in all: after a refusal at
    // start-up, events are dropped without another message.
    auto started = std::async(std::launch::async, [&] {
      a.Initialize();
      a.DesignEvent("gamestart:lvl_1:stage_1");
      a.DesignEvent("start:lvl_1:stage_1");
    });
    if (started.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "start-up waits on the queue file";
      // Be the other end of the FIFO, so the stuck open returns and the test can end.
      const int other_end = ::open(queue.c_str(), O_RDWR | O_NONBLOCK);
      // The wait comes before the close, since the other end has to stay open until the blocked
      // call has returned.
      started.wait();
      ::close(other_end);
    }
    ASSERT_EQ(cap.errors.size(), 1u) << "said once, at start-up";
    EXPECT_THAT(cap.errors[0], HasSubstr(queue.string()));
    EXPECT_THAT(cap.errors[0], HasSubstr(std::string("is ") + c.kind + ", not a regular file"));
    EXPECT_TRUE(a.queuePath().empty());
    // symlink_status looks at the link and not at its target, so the device case really checks
    // that the link is still in place.
    EXPECT_TRUE(fs::exists(fs::symlink_status(queue))) << "left as it is";
  }
}

// Replaced while the game runs, the queue file is checked again at each append: the event is
// dropped, not waited on or lost in a device, and the next one after the file is back takes
// its number.
TEST_F(AnalyticsTest, AQueueFileReplacedMidSessionIsCheckedAtEachAppend) {
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  a.DesignEvent("first");
  const fs::path queue = dir / "analytics.jsonl";
  fs::rename(queue, dir / "queue.bak");
  struct Case {
    const char* what;
    const char* why;
  };
  // Opening a FIFO for writing without blocking, while no reader has it open, fails with ENXIO,
  // whose text begins with "No such device". Opening /dev/null succeeds, so that case can be
  // refused only by looking at the type of the file.
  const Case cases[] = {{"fifo", "No such device"}, {"device", "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "fifo") {
      ASSERT_EQ(::mkfifo(queue.c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/null", queue);
    }
    log::LogCapture cap;
    auto appended = std::async(std::launch::async, [&] { a.DesignEvent("refused"); });
    if (appended.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the append waits on the queue file";
      // On Linux, opening a FIFO for both reading and writing succeeds at once and gives the
      // blocked append its other end. The future of std::async waits in its destructor, so without
      // this the test would hang on leaving the scope.
      const int other_end = ::open(queue.c_str(), O_RDWR | O_NONBLOCK);
      appended.wait();
      ::close(other_end);
    }
    ASSERT_EQ(cap.errors.size(), 1u);
    EXPECT_THAT(cap.errors[0], HasSubstr(queue.string()));
    EXPECT_THAT(cap.errors[0], HasSubstr(c.why));
    EXPECT_THAT(cap.errors[0], HasSubstr("design event dropped"));
    // Frees the name for the next case and for the rename after the loop; for the device case this
    // removes the link only.
    fs::remove(queue);
  }
  fs::rename(dir / "queue.bak", queue);
  a.DesignEvent("back");
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]["event"], "back");
  // Two events were refused in between, and neither used up number 2.
  EXPECT_EQ(records[1]["seq"], 2);
}

// The system calls of a disk with `room` bytes left: a write gets what fits, and once nothing
// does, fails with ENOSPC, as a filling disk makes a long write end short and the next fail.
class FillingDisk : public storage::test::RecordingCalls {
 public:
  // Starts without a limit, so a new FillingDisk writes normally until a test lowers this.
  std::size_t room = std::numeric_limits<std::size_t>::max();

  ssize_t Write(int fd, const void* data, std::size_t size) override {
    if (room == 0) {
      // This path does not reach RecordingCalls::Write, so the call is added to the list here.
      calls.push_back("write");
      errno = ENOSPC;
      return -1;
    }
    // Only bytes really written are taken off. With room 10, a longer write returns 10 and leaves
    // 0, so the next one fails. The test for n > 0 also keeps a failed write's -1 from being
    // turned into a huge unsigned number.
    const ssize_t n = RecordingCalls::Write(fd, data, std::min(size, room));
    if (n > 0) room -= static_cast<std::size_t>(n);
    return n;
  }
};

// Gives the exact bytes, where Lines() cannot tell whether the last line ends in a line break.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An append the disk cuts short leaves the queue exactly as it was before the append, so it
// stays one whole object per line, and the dropped event takes no sequence number.
TEST_F(AnalyticsTest, AnAppendTheDiskCutsShortIsCutBackToTheLastWholeLine) {
  const std::string whole = "{\"event\":\"a\",\"session\":\"s\",\"seq\":1,\"time\":0.0}\n";
  const std::string torn = whole + "{\"event\":\"b\",\"ses";
  // The dropped event's line, line break included.
  const std::size_t line =
      std::string_view("{\"event\":\"dropped:by_the_full_disk\",\"session\":\"").size() + 32 +
      std::string_view("\",\"seq\":1,\"time\":0.0}\n").size();
  struct Case {
    const char* what;
    std::string before;  // the queue file at start-up
    std::size_t room;
    const char* fail_at;  // a call that fails besides
    bool cut_back;
  };
  // `line` is the fixed text plus the 32 characters of the session id, so line - 1 leaves a
  // complete object that lacks only its line break, and even that has to be cut back. In the torn
  // cases the first byte goes to the break that closes the fragment: room 1 holds just that break,
  // room 20 the break and 19 bytes of the object.
  const Case cases[] = {
      {"no room at all", whole, 0, "", true},
      {"room for part of the line", whole, 10, "", true},
      {"room for all but the line break", whole, line - 1, "", true},
      {"a torn line, room for the line break only", torn, 1, "", true},
      {"a torn line, room for part of the next", torn, 20, "", true},
      {"a new file, room for part of the line", "", 10, "", true},
      {"the cut fails too", whole, 10, "ftruncate", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path queue = dir / "analytics.jsonl";
    fs::remove(queue);
    if (!c.before.empty()) std::ofstream(queue, std::ios::binary) << c.before;
    auto world = Run(dir);
    Analytics& a = world->Service<Analytics>();
    a.Initialize();
    FillingDisk disk;
    disk.room = c.room;
    disk.fail_at = c.fail_at;
    // Swapped in after Initialize, so start-up runs on the real system calls and the limit hits
    // only the append.
    a.useSystemCalls(&disk);

    log::LogCapture cap;
    a.DesignEvent("dropped:by_the_full_disk");
    EXPECT_TRUE(cap.ErrorContains("cannot write " + queue.string())) << cap.errors.size();
    EXPECT_TRUE(cap.ErrorContains("design event dropped"));
    const std::string after_failure = FileBytes(queue);
    if (c.cut_back) {
      EXPECT_EQ(after_failure, c.before);
    } else {
      EXPECT_TRUE(cap.ErrorContains("cannot cut " + queue.string() + " back"));
      EXPECT_EQ(after_failure.substr(0, c.before.size()), c.before);
      // With the cut failing too, the 10 bytes that fitted stay behind the old content; nothing
      // before them may change.
      EXPECT_EQ(after_failure.size(), c.before.size() + c.room);
    }

    disk.room = std::numeric_limits<std::size_t>::max();
    disk.fail_at = "";
    a.DesignEvent("after:the_disk_freed");
    const std::string text = FileBytes(queue);
    ASSERT_EQ(text.substr(0, after_failure.size()), after_failure);
    const std::string added = text.substr(after_failure.size());
    // A break is expected first only when the file ends in a fragment, as in the torn cases and
    // after the failed cut. In the other cases it would leave an empty line in the queue.
    const bool fresh_line = !after_failure.empty() && after_failure.back() != '\n';
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.front() == '\n', fresh_line) << added;
    // parse refuses text after the first value, so this also shows that exactly one object was
    // added.
    const auto next = nlohmann::json::parse(added.substr(fresh_line ? 1 : 0));
    EXPECT_EQ(next["event"], "after:the_disk_freed");
    EXPECT_EQ(next["seq"], 1);
  }
}

// The run that tore 9 lines in 12: the disk fills and frees up while events keep coming; every
// line of the queue still parses and the sequence has no hole.
TEST_F(AnalyticsTest, ADiskThatFillsAndFreesUpLeavesOnlyWholeLines) {
  auto world = Run(dir);
  Analytics& a = world->Service<Analytics>();
  a.Initialize();
  FillingDisk disk;
  a.useSystemCalls(&disk);
  log::LogCapture cap;
  int queued = 0;
  for (int i = 0; i < 12; ++i) {
    // Events 2, 5, 8 and 11 get unlimited room. The others get 7 * i bytes, from 0 up to 70 for
    // event 10, while a line here takes at least 86 bytes, so none of them fits.
    disk.room = i % 3 == 2 ? std::numeric_limits<std::size_t>::max() : 7 * std::size_t(i);
    const std::size_t lines_before = Lines().size();
    a.DesignEvent("event:n_" + std::to_string(i));
    // Counted from the file and not from the log: a fragment left behind would count as a line too
    // and push the total above 4.
    if (Lines().size() > lines_before) ++queued;
  }
  EXPECT_EQ(queued, 4);
  const auto records = Records();  // throws on a torn line
  ASSERT_EQ(records.size(), 4u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]["seq"], int(i) + 1);
    // Record i holds event 3 * i + 2, so records 0 to 3 are events 2, 5, 8 and 11, numbered 1 to 4
    // without a gap.
    EXPECT_EQ(records[i]["event"], "event:n_" + std::to_string(3 * i + 2));
  }
}

}  // namespace
}  // namespace rd

/*
 * Runs the storage functions against a real temporary folder: joining paths, reading, atomic
 * writing, moving bad files aside and opening a data folder. StorageTest makes the folder and
 * supplies helpers to plant files, read them back through ReadText and list what is left, and
 * UserFolderTest adds control of the environment. Failures are forced in two ways, both passed in
 * through WriteOptions: a fault hook asked at each WriteStage, or a RecordingCalls object that
 * logs the system calls and fails a chosen one. Most tests then compare the returned Result, the
 * bytes under the target's name and the folder listing, so a leftover temporary file shows up as
 * an extra name.
 */
#include "platform/storage/storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "tests/platform/storage/recording_calls.h"

namespace rd::storage {
namespace {

using test::RecordingCalls;

namespace fs = std::filesystem;
using testing::HasSubstr;

// A fresh folder per test, removed afterwards.
class StorageTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string, and dir is taken from it only after the call.
    std::string pattern = (fs::temp_directory_path() / "rd-storage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  // remove_all deletes symbolic links themselves without following them, so tests that plant links
  // or loops need no cleanup of their own.
  void TearDown() override { fs::remove_all(dir); }

  std::string In(const std::string& name) const { return (dir / name).string(); }

  // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
  // statement, so the text is on disk before the next call looks at it. An existing file is
  // truncated.
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Reads through the function under test. A failed read is recorded with EXPECT, since ASSERT
  // cannot be used in a function that returns a value, and the caller then compares against an
  // empty text.
  static std::string Get(const std::string& path) {
    std::string text;
    const Result r = ReadText(path, text);
    EXPECT_TRUE(r) << r.message;
    return text;
  }
  // Lists files, folders and links alike, by name only. Directory order is unspecified, so the
  // names are sorted, and an expected list must be in sorted order too.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

TEST(PathJoin, FollowsThePlatformRules) {
  struct Case {
    const char *folder, *file, *joined;
  };
  // The rows cover a plain join, a trailing slash that must not be doubled, an empty folder that
  // adds no leading slash, an absolute file name that replaces the folder altogether, and a file
  // name with a folder of its own.
  const Case cases[] = {
      {"/data/ragdash", "save_data.json", "/data/ragdash/save_data.json"},
      {"/data/ragdash/", "save_data.json", "/data/ragdash/save_data.json"},
      {"", "save_data.json", "save_data.json"},
      {"/data", "/elsewhere/x.json", "/elsewhere/x.json"},
      {"rel", "sub/x.json", "rel/sub/x.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathJoin(c.folder, c.file), c.joined) << c.folder;
}

TEST_F(StorageTest, WriteThenReadGivesTheSameBytes) {
  const std::string texts[] = {
      "",
      "{\n    \"Level\": 1\n}",
      std::string("nul\0inside and h\xC3\xA9", 17),
      std::string(100000, 'x') + "end",  // several read buffers
  };
  const std::string path = In("save_data.json");
  // All texts go to the same path, so from the second one on the write replaces an existing file
  // instead of creating one.
  for (const std::string& text : texts) {
    ASSERT_TRUE(WriteTextAtomic(path, text));
    EXPECT_EQ(Get(path), text);
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"save_data.json"}) << "temporary file left";
}

TEST_F(StorageTest, ExistsOnlyForFiles) {
  Put(In("file"), "x");
  // A folder exists on disk but is no file, so Exists has to look at the kind of entry and not
  // just at whether the name is taken.
  fs::create_directory(dir / "folder");
  EXPECT_TRUE(Exists(In("file")));
  EXPECT_FALSE(Exists(In("folder")));
  EXPECT_FALSE(Exists(In("missing")));
}

TEST_F(StorageTest, ReadFailuresNameThePathAndKeepOut) {
  fs::create_directory(dir / "folder");
  // One path fails because nothing is there, the other because a folder cannot be read as text.
  // Both must leave the caller's string as it was, so a caller can keep a default in it.
  for (const std::string& path : {In("missing.json"), In("folder")}) {
    std::string out = "untouched";
    const Result r = ReadText(path, out);
    ASSERT_FALSE(r);
    EXPECT_THAT(r.message, HasSubstr(path));
    // Only a non-zero code is asked for here, as the two paths fail for different reasons; the
    // exact ENOENT is checked for the missing file below.
    EXPECT_NE(r.sys_error, 0);
    EXPECT_EQ(out, "untouched");
  }
  std::string out;
  EXPECT_EQ(ReadText(In("missing.json"), out).sys_error, ENOENT);
}

TEST_F(StorageTest, WriteFailuresNameThePathAndLeaveNothingBehind) {
  const std::string no_folder = In("absent/save_data.json");
  // The parent folder is missing and the write does not create it: making folders is the work of
  // DataFolder::Open.
  Result r = WriteTextAtomic(no_folder, "new");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr(no_folder));
  EXPECT_EQ(r.sys_error, ENOENT);

  // The rename fails when a folder occupies the target's name.
  fs::create_directory(dir / "taken");
  // The file inside shows afterwards that the failed replace left the folder's contents alone.
  Put(In("taken/inside"), "kept");
  r = WriteTextAtomic(In("taken"), "new");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("cannot replace " + In("taken")));
  // The temporary file had already been made when the rename failed, so this listing proves it was
  // removed again.
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken"});
  EXPECT_EQ(Get(In("taken/inside")), "kept");
}

// Whatever step fails or is cut short, the target holds the whole old text or the whole new
// one; only a crash (which cannot clean up) leaves the temporary file.
TEST_F(StorageTest, InterruptedWriteNeverTearsTheTarget) {
  struct Case {
    WriteStage stage;
    Fault fault;
    bool ok;
    bool new_text;   // the target holds the new text afterwards (else the old one)
    bool temp_left;  // the temporary file survives
  };
  // The folder sync comes after the rename, so both of its rows have the new text in place: a
  // plain failure still counts as success, while a crash reports failure. A crash at CreateTemp
  // leaves no temporary file because none was made yet; from Write up to Rename one survives.
  const Case cases[] = {
      {WriteStage::CreateTemp, Fault::Fail, false, false, false},
      {WriteStage::Write, Fault::Fail, false, false, false},
      {WriteStage::Sync, Fault::Fail, false, false, false},
      {WriteStage::Rename, Fault::Fail, false, false, false},
      {WriteStage::SyncFolder, Fault::Fail, true, true, false},
      {WriteStage::CreateTemp, Fault::Crash, false, false, false},
      {WriteStage::Write, Fault::Crash, false, false, true},
      {WriteStage::Sync, Fault::Crash, false, false, true},
      {WriteStage::Rename, Fault::Crash, false, false, true},
      {WriteStage::SyncFolder, Fault::Crash, false, true, false},
  };
  const std::string old_text = "{\"Level\": 1}";
  const std::string new_text = "{\n    \"Level\": 2,\n    \"Currency\": 350\n}";
  for (const Case& c : cases) {
    // Each fault is tried over an existing save and with none, since in the second case a failure
    // before the rename must leave no target at all.
    for (bool had_old : {true, false}) {
      SCOPED_TRACE(testing::Message() << "stage " << int(c.stage) << " fault " << int(c.fault)
                                      << (had_old ? " replacing" : " creating"));
      // The table shares one folder, and a temporary file left by an earlier crash row would be
      // counted against the next one.
      for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
      const std::string path = In("save_data.json");
      if (had_old) Put(path, old_text);

      log::LogCapture log;
      WriteOptions options;
      // The hook is asked at each stage and answers None except at the row's own stage, so the
      // steps before it really run.
      options.fault = [&](WriteStage s) { return s == c.stage ? c.fault : Fault::None; };
      const Result r = WriteTextAtomic(path, new_text, options);
      EXPECT_EQ(bool(r), c.ok) << r.message;

      if (c.new_text) {
        EXPECT_EQ(Get(path), new_text);
      } else if (had_old) {
        EXPECT_EQ(Get(path), old_text);
      } else {
        // With no old file there is nothing to fall back to, so even an empty or partial target
        // would be wrong.
        EXPECT_FALSE(fs::exists(path)) << "a target appeared before the rename";
      }

      std::vector<std::string> temps;
      for (const std::string& name : Entries()) {
        if (name != "save_data.json") temps.push_back(name);
      }
      if (!c.temp_left) {
        EXPECT_THAT(temps, testing::IsEmpty());
        continue;
      }
      ASSERT_EQ(temps.size(), 1u);
      // The temporary file carries the target's name as its prefix and lies in the same folder,
      // which keeps the rename within one file system and lets a later Open recognise it.
      EXPECT_THAT(temps[0], testing::StartsWith("save_data.json."));
      const std::string partial = Get(In(temps[0]));
      // A crash in the Write stage stops after half the text, rounded down: new_text is 39 bytes,
      // so 19 remain. At Sync or Rename the text was already written in full.
      EXPECT_EQ(partial,
                c.stage == WriteStage::Write ? new_text.substr(0, new_text.size() / 2) : new_text);
    }
  }
}

TEST_F(StorageTest, FolderSyncFailureIsLoggedNotReported) {
  log::LogCapture log;
  WriteOptions options;
  options.fault = [](WriteStage s) {
    return s == WriteStage::SyncFolder ? Fault::Fail : Fault::None;
  };
  // The rename is done by the time the folder is synced, so the new text is already in place and
  // the write reports success; the log is the only sign of the trouble.
  ASSERT_TRUE(WriteTextAtomic(In("a.json"), "x", options));
  EXPECT_TRUE(log.ErrorContains("cannot sync folder " + dir.string()));
}

// MoveAside overwrites whatever holds the destination name, unlike KeepAside, which picks an
// unused one.
TEST_F(StorageTest, MoveAsideReplacesTheDestination) {
  Put(In("save_data.json"), "broken {");
  Put(In("save_data.json.corrupt"), "older corrupt copy");
  ASSERT_TRUE(MoveAside(In("save_data.json"), In("save_data.json.corrupt")));
  EXPECT_FALSE(Exists(In("save_data.json")));
  EXPECT_EQ(Get(In("save_data.json.corrupt")), "broken {");

  // With no source file the move fails, and the message names both ends of it.
  const Result r = MoveAside(In("gone.json"), In("gone.json.corrupt"));
  ASSERT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr(In("gone.json")));
  EXPECT_THAT(r.message, HasSubstr(In("gone.json.corrupt")));
  EXPECT_EQ(r.sys_error, ENOENT);
}

TEST_F(StorageTest, OpenCreatesTheFolder) {
  Result error;
  // Three missing levels are created in one call, and the trailing slash is dropped from the
  // stored path.
  const std::optional<DataFolder> folder = DataFolder::Open(In("a/b/data/"), &error);
  ASSERT_TRUE(folder) << error.message;
  EXPECT_EQ(folder->path(), In("a/b/data"));
  EXPECT_TRUE(fs::is_directory(folder->path()));
  EXPECT_EQ(folder->PathOf("save_data.json"), In("a/b/data/save_data.json"));

  // Opening a folder that already exists is no error, as happens on each run after the first.
  const std::optional<DataFolder> again = DataFolder::Open(In("a/b/data"));
  ASSERT_TRUE(again);
}

TEST_F(StorageTest, OpenRefusesAFile) {
  Put(In("plain"), "x");
  // The second path has a file where a parent folder should be, so creating the missing level must
  // fail as well.
  for (const std::string& path : {In("plain"), In("plain/below")}) {
    Result error;
    EXPECT_FALSE(DataFolder::Open(path, &error));
    // A Result is true on success, so false here means Open filled in the failure; the default for
    // a Result that nothing touched is true, as a successful one is.
    EXPECT_FALSE(error);
    EXPECT_THAT(error.message, HasSubstr(path));
  }
}

// Each step of the atomic replace in its place, and what a failure at each one leaves: before
// the rename it fails the write, keeps the old file and removes the temporary one; after it
// the new file is in place and only the log hears of it.
TEST_F(StorageTest, AtomicReplaceSyncsBeforeAndAfterTheRenameAndFailsCleanlyAtEachStep) {
  struct Case {
    // A call name as RecordingCalls spells it. The empty string matches no call, so that row runs
    // without a failure.
    const char* fail_at;
    bool ok;
    // The expected log of calls, including the failing one, because the recorder notes a call
    // before deciding whether it fails.
    std::vector<std::string> calls;
  };
  const std::vector<std::string> all = {"mkstemp", "write",       "fsync",        "close",
                                        "rename",  "open folder", "fsync folder", "close folder"};
  // After a failed close the descriptor is gone, so close appears once and only unlink follows. A
  // failed "open folder" has nothing to sync or close, whereas a failed "fsync folder" still
  // closes the folder and so gives the full list.
  const Case cases[] = {
      {"", true, all},
      {"mkstemp", false, {"mkstemp"}},
      {"write", false, {"mkstemp", "write", "close", "unlink"}},
      {"fsync", false, {"mkstemp", "write", "fsync", "close", "unlink"}},
      {"close", false, {"mkstemp", "write", "fsync", "close", "unlink"}},
      {"rename", false, {"mkstemp", "write", "fsync", "close", "rename", "unlink"}},
      {"open folder", true, {"mkstemp", "write", "fsync", "close", "rename", "open folder"}},
      {"fsync folder", true, all},
  };
  const std::string path = In("save_data.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail_at);
    Put(path, "old");
    // A new recorder per row starts with an empty call list and no remembered folder descriptor.
    RecordingCalls sys;
    sys.fail_at = c.fail_at;
    WriteOptions options;
    options.system = &sys;
    log::LogCapture log;
    const Result r = WriteTextAtomic(path, "new", options);

    EXPECT_EQ(sys.calls, c.calls);
    EXPECT_EQ(bool(r), c.ok) << r.message;
    EXPECT_EQ(Get(path), c.ok ? "new" : "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"save_data.json"}) << "temporary file left";
    if (!c.ok) {
      // EIO is the recorder's default error. Seeing it here shows that the clean-up calls made
      // after the failure did not replace the original error.
      EXPECT_EQ(r.sys_error, EIO);
      EXPECT_THAT(r.message, HasSubstr(path));
      EXPECT_THAT(r.message, HasSubstr(std::strerror(EIO)));
    } else if (*c.fail_at) {
      // Reached only by the rows that fail after the rename: the write succeeded, and the log
      // names the folder that could not be synced.
      EXPECT_TRUE(log.ErrorContains("cannot sync folder " + dir.string()));
    }
  }
}

TEST_F(StorageTest, AWriteThroughASymbolicLinkReplacesTheFileItLeadsTo) {
  fs::create_directory(dir / "elsewhere");
  struct Case {
    const char* what;
    // A relative target is resolved against the folder holding the link, not the current folder of
    // the process.
    fs::path link_to;   // as stored in the link
    bool target_exists;
  };
  const Case cases[] = {
      {"relative link", "elsewhere/record.json", true},
      {"absolute link", dir / "elsewhere" / "record.json", true},
      {"link to a file not written yet", "elsewhere/record.json", false},
  };
  const fs::path link = dir / "save_data.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the link itself, not the file it leads to, which is why the record is removed
    // separately. Removing a missing name is no error, so the first row passes too.
    fs::remove(link);
    fs::remove(dir / "elsewhere" / "record.json");
    if (c.target_exists) Put(In("elsewhere/record.json"), "old");
    fs::create_symlink(c.link_to, link);

    ASSERT_TRUE(WriteTextAtomic(link.string(), "new"));
    // Renaming onto the link's own name would have turned it into a plain file and left the record
    // with its old text.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(In("elsewhere/record.json")), "new");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"elsewhere", "save_data.json"}));
    EXPECT_EQ(fs::directory_iterator(dir / "elsewhere")->path().filename(), "record.json");
  }

  // A link chain that never ends is refused before anything is written.
  fs::remove(link);
  // The two links point at each other, save_data.json to loop.json and back, so resolving them can
  // only end in ELOOP.
  fs::create_symlink("loop.json", link);
  fs::create_symlink("save_data.json", dir / "loop.json");
  const Result r = WriteTextAtomic(link.string(), "new");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.sys_error, ELOOP);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"elsewhere", "loop.json", "save_data.json"}));
}

TEST_F(StorageTest, OpeningTheFolderRemovesTemporaryFilesOfInterruptedSaves) {
  // Both names end in ".tmp." and six letters or digits, the form that mkstemp gives a temporary
  // file.
  const std::vector<std::string> stale = {"save_data.json.tmp.AbC123",
                                          "analytics.jsonl.tmp.zz09zz"};
  // Near misses that must stay: five and seven characters after ".tmp.", a hyphen among the six,
  // and names with no such ending at all.
  const std::vector<std::string> kept = {
      "save_data.json", "save_data.json.tmp.12345", "save_data.json.tmp.1234567",
      "notes.tmp.txt", "save_data.json.tmp.ab-123", "save_data.json.corrupt"};
  for (const auto& name : stale) Put(In(name), "partial");
  for (const auto& name : kept) Put(In(name), "kept");
  // The name fits the pattern exactly, but it belongs to a folder, and only files may be removed.
  fs::create_directory(dir / "folder.tmp.ABCDEF");

  log::LogCapture log;
  ASSERT_TRUE(DataFolder::Open(dir.string()));
  std::vector<std::string> expected = kept;
  expected.push_back("folder.tmp.ABCDEF");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(), expected);
  // One info line per removed file and no errors: clearing up after an interrupted save is
  // reported but is not a fault.
  ASSERT_EQ(log.info.size(), stale.size());
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(StorageTest, ARelativeFolderIsKeptAsAnAbsolutePath) {
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back right after Open and before
  // any assertion can end the test early.
  fs::current_path(dir);
  const std::optional<DataFolder> folder = DataFolder::Open("data/./ragdash/");
  fs::current_path(before);
  ASSERT_TRUE(folder);
  // Checked after the current folder has changed back: the path was made absolute when opened, and
  // its "./" and trailing slash are gone.
  EXPECT_EQ(folder->path(), In("data/ragdash"));
  EXPECT_EQ(folder->PathOf("save_data.json"), In("data/ragdash/save_data.json"));
}

// Six bad files in a row: each is kept under a new number, none overwrites an earlier one,
// and the five newest stay.
TEST_F(StorageTest, KeepAsideNumbersEachKeptFileAndKeepsTheFiveNewest) {
  std::vector<std::string> kept_as;
  // Seven moves with a limit of five: the first takes the bare suffix, the rest .1 to .6, and the
  // two oldest, the bare one and .1, are deleted along the way.
  for (int i = 1; i <= 7; ++i) {
    Put(In("save_data.json"), "bad " + std::to_string(i));
    std::string as;
    ASSERT_TRUE(KeepAside(In("save_data.json"), ".corrupt", 5, &as));
    kept_as.push_back(fs::path(as).filename());
  }
  EXPECT_THAT(kept_as, testing::ElementsAre("save_data.json.corrupt", "save_data.json.corrupt.1",
                                            "save_data.json.corrupt.2", "save_data.json.corrupt.3",
                                            "save_data.json.corrupt.4", "save_data.json.corrupt.5",
                                            "save_data.json.corrupt.6"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "save_data.json.corrupt.2", "save_data.json.corrupt.3",
                           "save_data.json.corrupt.4", "save_data.json.corrupt.5",
                           "save_data.json.corrupt.6"}));
  // The first kept file has no number, so the number lags the text by one: .2 holds "bad 3" and .6
  // holds "bad 7".
  for (int n = 2; n <= 6; ++n) {
    EXPECT_EQ(Get(In("save_data.json.corrupt." + std::to_string(n))),
              "bad " + std::to_string(n + 1));
  }

  // Numbers continue above the highest kept one, gaps and stray names notwithstanding.
  fs::remove(dir / "save_data.json.corrupt.6");
  Put(In("save_data.json.corrupt.x"), "not a kept file");
  Put(In("save_data.json"), "bad 8");
  std::string as;
  ASSERT_TRUE(KeepAside(In("save_data.json"), ".corrupt", 5, &as));
  // With .6 deleted the highest number left is .5, so .6 is handed out again: the next number
  // comes from the names on disk. The .x name has no number, so it neither counts nor gets
  // removed.
  EXPECT_EQ(as, In("save_data.json.corrupt.6"));
  EXPECT_TRUE(Exists(In("save_data.json.corrupt.x")));
}

TEST_F(StorageTest, KeepAsideSyncsTheFolderAndFailsWithoutLosingTheFile) {
  Put(In("save_data.json"), "bad");
  RecordingCalls sys;
  WriteOptions options;
  options.system = &sys;
  ASSERT_TRUE(KeepAside(In("save_data.json"), ".corrupt", 5, nullptr, options));
  // The no-replace rename refuses to overwrite a name that is already taken. There is no unlink in
  // the list because a single kept file is below the limit of five.
  EXPECT_THAT(sys.calls, testing::ElementsAre("rename no replace", "open folder", "fsync folder",
                                              "close folder"));

  Put(In("save_data.json"), "bad again");
  RecordingCalls failing;
  // The move itself fails, so the bad file must still be under its own name, and the copy kept by
  // the first call must be unchanged.
  failing.fail_at = "rename no replace";
  options.system = &failing;
  const Result r = KeepAside(In("save_data.json"), ".corrupt", 5, nullptr, options);
  ASSERT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr(In("save_data.json")));
  EXPECT_EQ(Get(In("save_data.json")), "bad again");
  EXPECT_EQ(Get(In("save_data.json.corrupt")), "bad");
}

// One row of the table in the next test. The two settings vary the name the file moves to and the
// folder it moves in, and the expected calls are the same for all rows.
struct KeepAsideSyncCase {
  const char* name;
  int keptBefore;  // files kept aside earlier: the move goes to a numbered name
  bool behindALink;  // the record lives in another folder, reached through a link
};

// Each move is followed, not preceded, by a sync of the folder the kept file now lies in: a
// power loss after the keep must not bring the bad file back under the record's name.
TEST_F(StorageTest, EveryKeepAsideSyncsTheFolderItMovedInAfterTheMove) {
  const KeepAsideSyncCase cases[] = {
      {"the first kept file", 0, false}, {"a numbered kept file", 2, false},
      {"behind a link", 0, true},        {"numbered, behind a link", 1, true}};
  for (const KeepAsideSyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the earlier row's kept files, which would otherwise shift the numbering; the next
    // line recreates dir along with the subfolder.
    fs::remove_all(dir);
    fs::create_directories(dir / "elsewhere");
    // The place where the bytes really lie. KeepAside is always given the save_data.json name,
    // which is either this file or a link to it.
    const std::string record = c.behindALink ? In("elsewhere/record.json") : In("save_data.json");
    if (c.behindALink) fs::create_symlink("elsewhere/record.json", dir / "save_data.json");
    // With keptBefore at 2 these rounds use the bare suffix and .1, so the recorded move goes to
    // .2. They run on the real system calls and stay out of the recorder.
    for (int i = 0; i < c.keptBefore; ++i) {
      Put(record, "older");
      ASSERT_TRUE(KeepAside(In("save_data.json"), ".corrupt", 5));
    }
    Put(record, "bad");
    RecordingCalls sys;
    WriteOptions options;
    options.system = &sys;
    std::string as;
    ASSERT_TRUE(KeepAside(In("save_data.json"), ".corrupt", 5, &as, options));
    EXPECT_EQ(Get(as), "bad");
    EXPECT_THAT(sys.calls, testing::ElementsAre("rename no replace", "open folder", "fsync folder", "close folder"));
    ASSERT_EQ(sys.folders.size(), 1u);
    // Compares the folders themselves and not their spelling. Behind a link the synced folder must
    // be elsewhere, where the rename took place; syncing the link's folder would not make the move
    // durable.
    EXPECT_TRUE(fs::equivalent(sys.folders[0], fs::path(as).parent_path())) << sys.folders[0] << " synced for " << as;
  }
}

TEST_F(StorageTest, KeepAsideMovesTheFileBehindALinkAndKeepsTheLink) {
  fs::create_directory(dir / "elsewhere");
  Put(In("elsewhere/record.json"), "bad");
  fs::create_symlink("elsewhere/record.json", dir / "save_data.json");
  std::string as;
  ASSERT_TRUE(KeepAside(In("save_data.json"), ".corrupt", 5, &as));
  // The kept file stays beside the real record, not beside the link.
  EXPECT_EQ(as, In("elsewhere/record.json.corrupt"));
  EXPECT_EQ(Get(as), "bad");
  EXPECT_TRUE(fs::is_symlink(dir / "save_data.json"));
  // The link now leads to a missing file, and a write through it creates that file again, so
  // saving goes on in the same place.
  ASSERT_TRUE(WriteTextAtomic(In("save_data.json"), "fresh"));
  EXPECT_EQ(Get(In("elsewhere/record.json")), "fresh");
}

// The per-user folder comes from the environment; each test sets it and restores it.
class UserFolderTest : public StorageTest {
 protected:
  // The base set-up runs first because the tests point XDG_DATA_HOME at dir. Values are copied
  // into strings, as a later setenv may invalidate what getenv returned, and nullopt tells an
  // unset variable from an empty one.
  void SetUp() override {
    StorageTest::SetUp();
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      const char* v = std::getenv(name);
      saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  void TearDown() override {
    // A variable that was unset is unset again instead of being set to an empty string, so later
    // tests in the process see the environment they started with.
    for (const auto& [name, value] : saved) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    StorageTest::TearDown();
  }
  // The name pointers refer to string literals, so they stay valid until TearDown.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(UserFolderTest, LivesUnderTheUsersDataHome) {
  ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
  Result error;
  const std::optional<DataFolder> folder = DataFolder::ForUser("ragdash", "ragdash", &error);
  ASSERT_TRUE(folder) << error.message;
  // The two arguments become two nested folders under the data home, here with the same name, and
  // ForUser creates both.
  EXPECT_EQ(folder->path(), In("ragdash/ragdash"));
  EXPECT_TRUE(fs::is_directory(folder->path()));
  ASSERT_TRUE(WriteTextAtomic(folder->PathOf("save_data.json"), "{}"));
}

TEST_F(UserFolderTest, NoHomeMeansNoFolderNotACrash) {
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  // Both variables are gone by now. The failure must come back as an empty optional together with
  // a failed Result carrying a message, and TearDown restores the environment even if a check
  // fails.
  Result error;
  EXPECT_FALSE(DataFolder::ForUser("ragdash", "ragdash", &error));
  EXPECT_FALSE(error);
  EXPECT_THAT(error.message, HasSubstr("no per-user data folder"));
}

}  // namespace
}  // namespace rd::storage

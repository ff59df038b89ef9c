#include "platform/storage/storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace rd::storage {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// A fresh folder per test, removed afterwards.
class StorageTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rd-storage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string In(const std::string& name) const { return (dir / name).string(); }

  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Get(const std::string& path) {
    std::string text;
    const Result r = ReadText(path, text);
    EXPECT_TRUE(r) << r.message;
    return text;
  }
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
  for (const std::string& text : texts) {
    ASSERT_TRUE(WriteTextAtomic(path, text));
    EXPECT_EQ(Get(path), text);
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"save_data.json"}) << "temporary file left";
}

TEST_F(StorageTest, ExistsOnlyForFiles) {
  Put(In("file"), "x");
  fs::create_directory(dir / "folder");
  EXPECT_TRUE(Exists(In("file")));
  EXPECT_FALSE(Exists(In("folder")));
  EXPECT_FALSE(Exists(In("missing")));
}

TEST_F(StorageTest, ReadFailuresNameThePathAndKeepOut) {
  fs::create_directory(dir / "folder");
  for (const std::string& path : {In("missing.json"), In("folder")}) {
    std::string out = "untouched";
    const Result r = ReadText(path, out);
    ASSERT_FALSE(r);
    EXPECT_THAT(r.message, HasSubstr(path));
    EXPECT_NE(r.sys_error, 0);
    EXPECT_EQ(out, "untouched");
  }
  std::string out;
  EXPECT_EQ(ReadText(In("missing.json"), out).sys_error, ENOENT);
}

TEST_F(StorageTest, WriteFailuresNameThePathAndLeaveNothingBehind) {
  const std::string no_folder = In("absent/save_data.json");
  Result r = WriteTextAtomic(no_folder, "new");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr(no_folder));
  EXPECT_EQ(r.sys_error, ENOENT);

  // The rename fails when a folder occupies the target's name.
  fs::create_directory(dir / "taken");
  Put(In("taken/inside"), "kept");
  r = WriteTextAtomic(In("taken"), "new");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr("cannot replace " + In("taken")));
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
    for (bool had_old : {true, false}) {
      SCOPED_TRACE(testing::Message() << "stage " << int(c.stage) << " fault " << int(c.fault)
                                      << (had_old ? " replacing" : " creating"));
      for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
      const std::string path = In("save_data.json");
      if (had_old) Put(path, old_text);

      log::LogCapture log;
      WriteOptions options;
      options.fault = [&](WriteStage s) { return s == c.stage ? c.fault : Fault::None; };
      const Result r = WriteTextAtomic(path, new_text, options);
      EXPECT_EQ(bool(r), c.ok) << r.message;

      if (c.new_text) {
        EXPECT_EQ(Get(path), new_text);
      } else if (had_old) {
        EXPECT_EQ(Get(path), old_text);
      } else {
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
      EXPECT_THAT(temps[0], testing::StartsWith("save_data.json."));
      const std::string partial = Get(In(temps[0]));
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
  ASSERT_TRUE(WriteTextAtomic(In("a.json"), "x", options));
  EXPECT_TRUE(log.ErrorContains("cannot sync folder " + dir.string()));
}

TEST_F(StorageTest, MoveAsideReplacesTheDestination) {
  Put(In("save_data.json"), "broken {");
  Put(In("save_data.json.corrupt"), "older corrupt copy");
  ASSERT_TRUE(MoveAside(In("save_data.json"), In("save_data.json.corrupt")));
  EXPECT_FALSE(Exists(In("save_data.json")));
  EXPECT_EQ(Get(In("save_data.json.corrupt")), "broken {");

  const Result r = MoveAside(In("gone.json"), In("gone.json.corrupt"));
  ASSERT_FALSE(r);
  EXPECT_THAT(r.message, HasSubstr(In("gone.json")));
  EXPECT_THAT(r.message, HasSubstr(In("gone.json.corrupt")));
  EXPECT_EQ(r.sys_error, ENOENT);
}

TEST_F(StorageTest, OpenCreatesTheFolder) {
  Result error;
  const std::optional<DataFolder> folder = DataFolder::Open(In("a/b/data/"), &error);
  ASSERT_TRUE(folder) << error.message;
  EXPECT_EQ(folder->path(), In("a/b/data"));
  EXPECT_TRUE(fs::is_directory(folder->path()));
  EXPECT_EQ(folder->PathOf("save_data.json"), In("a/b/data/save_data.json"));

  const std::optional<DataFolder> again = DataFolder::Open(In("a/b/data"));
  ASSERT_TRUE(again);
}

TEST_F(StorageTest, OpenRefusesAFile) {
  Put(In("plain"), "x");
  for (const std::string& path : {In("plain"), In("plain/below")}) {
    Result error;
    EXPECT_FALSE(DataFolder::Open(path, &error));
    EXPECT_FALSE(error);
    EXPECT_THAT(error.message, HasSubstr(path));
  }
}

// The per-user folder comes from the environment; each test sets it and restores it.
class UserFolderTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      const char* v = std::getenv(name);
      saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    StorageTest::TearDown();
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(UserFolderTest, LivesUnderTheUsersDataHome) {
  ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
  Result error;
  const std::optional<DataFolder> folder = DataFolder::ForUser("ragdash", "ragdash", &error);
  ASSERT_TRUE(folder) << error.message;
  EXPECT_EQ(folder->path(), In("ragdash/ragdash"));
  EXPECT_TRUE(fs::is_directory(folder->path()));
  ASSERT_TRUE(WriteTextAtomic(folder->PathOf("save_data.json"), "{}"));
}

TEST_F(UserFolderTest, NoHomeMeansNoFolderNotACrash) {
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  Result error;
  EXPECT_FALSE(DataFolder::ForUser("ragdash", "ragdash", &error));
  EXPECT_FALSE(error);
  EXPECT_THAT(error.message, HasSubstr("no per-user data folder"));
}

}  // namespace
}  // namespace rd::storage

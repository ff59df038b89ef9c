// The data folder as a player's disk may really hold it: names this game never made, and
// saves reached through links into other folders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/storage/storage.h"

namespace rd::storage {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAreArray;
using testing::HasSubstr;

class DataFolderHardeningTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rd-hardening-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // A fresh, empty folder for each case of a table.
  fs::path Fresh(const std::string& name) {
    const fs::path p = dir / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
  }
  static void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Get(const fs::path& path) {
    std::string text;
    const Result r = ReadText(path.string(), text);
    EXPECT_TRUE(r) << r.message;
    return text;
  }
  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

// Names this game never made (numbers no run of it reaches, up to the largest a long holds)
// neither take part in the numbering nor are removed: the bad save still goes aside under a
// fresh name and every file stays.
TEST_F(DataFolderHardeningTest, KeepAsideNumbersAroundNamesItCannotCount) {
  struct Case {
    const char* what;
    std::vector<std::string> present;  // beside the bad save, before it is kept aside
    std::string kept_as;
    std::vector<std::string> removed;  // of `present`, as the oldest kept files
  };
  const std::string c = "save_data.json.corrupt";
  const Case cases[] = {
      {"the largest long", {c + ".9223372036854775807"}, c, {}},
      {"the largest long beside kept files",
       {c, c + ".1", c + ".9223372036854775807"},
       c + ".2",
       {}},
      {"one below the largest long", {c + ".9223372036854775806"}, c, {}},
      {"beyond a long", {c + ".99999999999999999999"}, c, {}},
      {"the highest number counted", {c + ".999999999"}, c + ".1000000000", {}},
      {"one above it", {c + ".1000000000"}, c, {}},
      {"five kept files and a stray",
       {c, c + ".1", c + ".2", c + ".3", c + ".4", c + ".9223372036854775807"},
       c + ".5",
       {c}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const fs::path folder = Fresh("keep");
    for (const std::string& name : k.present) Put(folder / name, "earlier " + name);
    Put(folder / "save_data.json", "broken {");

    std::string as;
    const Result r = KeepAside((folder / "save_data.json").string(), ".corrupt", 5, &as);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(as, (folder / k.kept_as).string());
    EXPECT_EQ(Get(as), "broken {");

    std::vector<std::string> expected = {k.kept_as};
    for (const std::string& name : k.present) {
      if (std::find(k.removed.begin(), k.removed.end(), name) != k.removed.end()) continue;
      expected.push_back(name);
      EXPECT_EQ(Get(folder / name), "earlier " + name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_THAT(Entries(folder), ElementsAreArray(expected));
  }
}

// A save reached through a link is written beside the file the link leads to, so a run that
// died inside that write left its temporary file there: opening the data folder finds it, and
// touches nothing else in that other folder.
TEST_F(DataFolderHardeningTest, OpeningTheFolderRemovesTemporaryFilesBesideALinkedSave) {
  struct Case {
    const char* what;
    bool absolute;      // the link names its end by an absolute path
    bool chain;         // the link leads to another link, in a third folder
    bool target_exists;
  };
  const Case cases[] = {
      {"relative link", false, false, true},
      {"absolute link", true, false, true},
      {"a chain of links through another folder", false, true, true},
      {"link to a save not written yet", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = Fresh("data");
    const fs::path elsewhere = Fresh("elsewhere");
    const fs::path between = Fresh("between");
    const fs::path record = elsewhere / "record.json";
    if (c.target_exists) Put(record, "old");
    // Not what a write through the link makes: another file's, and a name that only looks close.
    const std::vector<std::string> bystanders = {"other.json.tmp.AbC123",
                                                 "record.json.tmp.12345", "xrecord.json.tmp.AbC123"};
    for (const std::string& name : bystanders) Put(elsewhere / name, "not ours");

    const fs::path end = c.absolute ? record : fs::path("../elsewhere/record.json");
    if (c.chain) {
      fs::create_symlink("../elsewhere/record.json", between / "hop.json");
      fs::create_symlink("../between/hop.json", data / "save_data.json");
    } else {
      fs::create_symlink(end, data / "save_data.json");
    }

    WriteOptions crash;
    crash.fault = [](WriteStage s) { return s == WriteStage::Write ? Fault::Crash : Fault::None; };
    ASSERT_FALSE(WriteTextAtomic((data / "save_data.json").string(), "new", crash));
    std::vector<std::string> expected = bystanders;
    if (c.target_exists) expected.push_back("record.json");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Entries(elsewhere).size(), expected.size() + 1) << "the crash left no temporary file";

    log::LogCapture log;
    ASSERT_TRUE(DataFolder::Open(data.string()));
    EXPECT_THAT(Entries(elsewhere), ElementsAreArray(expected));
    EXPECT_TRUE(log.errors.empty());
    ASSERT_EQ(log.info.size(), 1u);
    EXPECT_THAT(log.info[0], HasSubstr((elsewhere / "record.json.tmp.").string()));
    if (c.target_exists) {
      EXPECT_EQ(Get(record), "old");
    }
    EXPECT_TRUE(fs::is_symlink(data / "save_data.json"));
    EXPECT_EQ(Entries(between).size(), c.chain ? 1u : 0u);
  }
}

// Links that lead nowhere a save could be written, or to a folder, open like any other folder.
TEST_F(DataFolderHardeningTest, OpeningTheFolderShrugsOffLinksThatLeadNowhereUseful) {
  const fs::path data = Fresh("data");
  const fs::path elsewhere = Fresh("elsewhere");
  Put(elsewhere / "sub.tmp.AbC123", "not ours");
  fs::create_directory(elsewhere / "sub");
  fs::create_symlink("loop.json", data / "save_data.json");
  fs::create_symlink("save_data.json", data / "loop.json");
  fs::create_symlink("../missing/record.json", data / "dangling.json");
  fs::create_symlink("../elsewhere/sub", data / "folder_link");

  log::LogCapture log;
  ASSERT_TRUE(DataFolder::Open(data.string()));
  EXPECT_TRUE(log.errors.empty());
  EXPECT_TRUE(log.info.empty());
  EXPECT_THAT(Entries(elsewhere), ElementsAreArray({"sub", "sub.tmp.AbC123"}));
}

}  // namespace
}  // namespace rd::storage

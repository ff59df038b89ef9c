// The data folder as a player's disk may really hold it: names this game never made.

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

}  // namespace
}  // namespace rd::storage

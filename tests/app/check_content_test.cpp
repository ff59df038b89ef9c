#include "app/check_content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/launcher.h"
#include "platform/json/json.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;

class CheckContentTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rd_check_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    Write("build.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
    Write("templates/greeter.json", R"({"object": {"name": "Greeter", "components": [{"type": "ExampleLogger"}],
      "children": [{"name": "Voice", "components": [{"type": "ExampleLogger"}]}]}})");
    Write("scenes/a.json", R"({"name": "A", "objects": [{"instance": "greeter"}, {"instance": "greeter", "children": [{"name": "Hat"}]}]})");
    Write("scenes/b.json", R"({"objects": [{"name": "Empty"}]})");
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

  int Run(bool json) {
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    const int code = CheckContent(dir.string(), json, o, e);
    out = Read(o);
    err = Read(e);
    return code;
  }
  static std::string Read(std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }

  fs::path dir;
  std::string out, err;
};

TEST_F(CheckContentTest, CountsTheExpandedObjectsOfEveryScene) {
  ASSERT_EQ(Run(false), kOk) << err;
  EXPECT_EQ(out, "0 A: 5 objects, ExampleLogger 4\n1 scenes/b.json: 1 objects\n");
  ASSERT_EQ(Run(true), kOk) << err;
  json::Document doc;
  ASSERT_TRUE(json::Parse(out, doc));
  EXPECT_EQ(doc, json::Document::parse(R"({"scenes": [
    {"index": 0, "name": "A", "objects": 5, "components": {"ExampleLogger": 4}},
    {"index": 1, "name": "scenes/b.json", "objects": 1, "components": {}}]})"));
}

TEST_F(CheckContentTest, StopsAtTheFirstContentErrorWithItsMessage) {
  Write("templates/greeter.json", R"({"object": {"components": [{"type": "ExampleLogger", "fields": {"startMessage": 1}}]}})");
  EXPECT_EQ(Run(true), kContent);
  EXPECT_EQ(out, "");
  EXPECT_THAT(err, testing::HasSubstr("scenes/a.json: at /objects/0: in instance of \"greeter\": "));
  EXPECT_THAT(err, testing::HasSubstr("templates/greeter.json: at /object/components/0/fields/startMessage: expected a string"));
}

}  // namespace
}  // namespace rd::app

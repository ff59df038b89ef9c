#pragma once
// A content folder of the test's own under the temp folder, written file by file, and the
// content check run over it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/check_content.h"

namespace rd::app::test {

class ContentFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("rd_content_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

  // The content check over the folder; what it printed lands in `out` and `err`.
  int Check(bool json = false) {
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    const int code = CheckContent(dir.string(), json, o, e);
    out = Read(o);
    err = Read(e);
    return code;
  }

  std::filesystem::path dir;
  std::string out, err;

 private:
  static std::string Read(std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
};

}  // namespace rd::app::test

// The input is build.json; its scene files are the real ones. Reading the list, a path and
// scene names must end in a value or in a ContentError.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A folder of its own so the other harnesses' copy keeps the real build list.
  static const std::string folder = [] {
    const std::string f = rd::fuzz::ContentCopy() + "_build_list";
    std::filesystem::copy(rd::fuzz::ContentCopy(), f, std::filesystem::copy_options::recursive);
    return f;
  }();
  rd::fuzz::LoadInput(folder, "build.json", data, size, [](rd::Content& c) {
    const int count = c.sceneCount();
    if (count == 0) return;
    c.ScenePath(count - 1);
    c.BuildIndexOf("Main");
  });
  return 0;
}

// The input is build.json; its scene files are the real ones. Reading the list, a path and
// a scene name must end in a value or in a ContentError.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/scene/content.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A folder of its own so the other harnesses' copy keeps the real build list.
  static const std::string folder = [] {
    const std::string f = rd::fuzz::ContentCopy() + "_build_list";
    std::filesystem::copy(rd::fuzz::ContentCopy(), f, std::filesystem::copy_options::recursive);
    return f;
  }();
  rd::fuzz::WriteFile(folder + "/build.json", data, size);
  rd::World world;
  world.Service<rd::AppPaths>().contentFolder = folder;
  rd::Content& content = world.Service<rd::Content>();
  try {
    const int count = content.sceneCount();
    if (count > 0) {
      content.ScenePath(count - 1);
      content.BuildIndexOf("Main");
    }
  } catch (const rd::ContentError&) {
  }
  return 0;
}

// The input is a scene file of the game's content folder: it may name the real template
// files and assets. Loading it must end in a scene or in a ContentError, nothing else.
#include <cstddef>
#include <cstdint>

#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/scene/content.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = rd::fuzz::ContentCopy();
  rd::fuzz::WriteFile(folder + "/scenes/fuzz.json", data, size);
  rd::World world;
  world.Service<rd::AppPaths>().contentFolder = folder;
  try {
    world.Service<rd::Content>().LoadSceneFile("scenes/fuzz.json");
  } catch (const rd::ContentError&) {
  }
  return 0;
}

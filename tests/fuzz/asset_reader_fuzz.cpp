// The input is an asset file, read the way a scene's "asset:Fuzz" reference reads it.
#include <cstddef>
#include <cstdint>

#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/scene/content.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = rd::fuzz::ContentCopy();
  rd::fuzz::WriteFile(folder + "/assets/Fuzz.json", data, size);
  rd::World world;
  world.Service<rd::AppPaths>().contentFolder = folder;
  try {
    world.Service<rd::Content>().GetAsset("Fuzz");
  } catch (const rd::ContentError&) {
  }
  return 0;
}

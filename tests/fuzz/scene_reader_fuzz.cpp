// The input is a scene file of the game's content folder: it may name the real template
// files and assets. Loading it must end in a scene or in a ContentError, nothing else.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rd::fuzz::LoadInput(rd::fuzz::ContentCopy(), "scenes/fuzz.json", data, size,
                      [](rd::Content& c) { c.LoadSceneFile("scenes/fuzz.json"); });
  return 0;
}

// The input is an asset file, read the way a scene's "asset:Fuzz" reference reads it.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rd::fuzz::LoadInput(rd::fuzz::ContentCopy(), "assets/Fuzz.json", data, size,
                      [](rd::Content& c) { c.GetAsset("Fuzz"); });
  return 0;
}

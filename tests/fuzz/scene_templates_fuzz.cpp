// The input is a scene file and up to nine template files of its own, separated by lines
// "---": the first part is the scene, the next are templates/t1.json, t2.json, ... The scene
// and the templates may instance one another (and the real templates) in any shape: fan-outs,
// cycles, a template instancing itself, long chains, overrides through them. Loading must end
// in a scene or in a ContentError, within the object limit, never in a crash or bad_alloc.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr std::size_t kMaxTemplates = 9;
constexpr std::string_view kSeparator = "\n---\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = rd::fuzz::ContentCopy();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (parts.size() <= kMaxTemplates) {
    const std::size_t end = input.find(kSeparator, start);
    if (end == std::string_view::npos || parts.size() == kMaxTemplates) {
      parts.push_back(input.substr(start));
      break;
    }
    parts.push_back(input.substr(start, end - start));
    start = end + kSeparator.size();
  }
  // Every template slot is written or removed, so one input never sees another's files.
  for (std::size_t i = 1; i <= kMaxTemplates; ++i) {
    const std::string file = folder + "/templates/t" + std::to_string(i) + ".json";
    if (i < parts.size()) {
      rd::fuzz::WriteFile(file, reinterpret_cast<const std::uint8_t*>(parts[i].data()), parts[i].size());
    } else {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
  }
  rd::fuzz::LoadInput(folder, "scenes/fuzz.json", reinterpret_cast<const std::uint8_t*>(parts[0].data()),
                      parts[0].size(), [](rd::Content& c) { c.LoadSceneFile("scenes/fuzz.json"); });
  return 0;
}

#pragma once
// Shared by the fuzz harnesses: a private copy of the repository's content folder (so the
// input may name the real templates and assets), and whole-file writes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/types.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/scene/content.h"

namespace rd::fuzz {

// Made once per process, removed at a normal exit.
inline const std::string& ContentCopy() {
  static const std::string folder = [] {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "rd_fuzz_XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (!made) std::abort();
    const fs::path dir = fs::path(made) / "content";
    fs::copy(fs::path(RAGDASH_SOURCE_DIR) / "content", dir, fs::copy_options::recursive);
    fs::create_directories(dir / "templates");
    // The handler outlives every static string, so it keeps a copy of its own.
    static const char* const root = ::strdup(made);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    });
    app::RegisterAllTypes();
    return dir.string();
  }();
  return folder;
}

inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Writes the input as `rel` below `folder`, then runs `load` on the Content of a fresh world
// reading that folder. A ContentError is one of the two expected ends.
template <class F>
void LoadInput(const std::string& folder, const std::string& rel, const std::uint8_t* data, std::size_t size, F load) {
  WriteFile(folder + "/" + rel, data, size);
  World world;
  world.Service<AppPaths>().contentFolder = folder;
  try {
    load(world.Service<Content>());
  } catch (const ContentError&) {
  }
}

}  // namespace rd::fuzz

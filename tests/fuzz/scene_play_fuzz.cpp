// The input is a scene of physics components (bodies, colliders, joints) that is loaded and,
// when it loads, played for a few frames: whatever the loader lets through must also step.
// Only the physics types are known here, so the fuzzer spends its time on their values (an
// undeclared joint type once loaded and crashed the first step).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/register_physics.h"
#include "platform/scene/scene_manager.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A content folder whose build list holds the input alone; made once, removed at exit.
const std::string& Folder() {
  static const std::string folder = [] {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "rd_fuzz_play_XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (!made) std::abort();
    fs::create_directories(fs::path(made) / "scenes");
    fs::create_directories(fs::path(made) / "templates");
    std::ofstream(fs::path(made) / "build.json") << R"({"scenes": ["scenes/fuzz.json"]})";
    static const char* const root = ::strdup(made);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    });
    rd::RegisterPhysicsTypes(rd::TypeRegistry::Global());
    return std::string(made);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rd::fuzz::WriteFile(Folder() + "/scenes/fuzz.json", data, size);
  rd::World world;
  world.Service<rd::AppPaths>().contentFolder = Folder();
  try {
    world.Service<rd::SceneManager>().StartWith(0);
  } catch (const rd::ContentError&) {
    return 0;
  }
  for (int frame = 0; frame < 4; ++frame) world.Step(0.02);
  return 0;
}

#pragma once
// Where the running game finds its content and keeps its private data. Set by the
// launcher (or a test) before the first scene starts; read by the save record and the
// analytics queue.

#include <string>

namespace rd {

class World;

struct AppPaths {
  explicit AppPaths(World&) {}
  std::string contentFolder;  // the content/ folder: build.json, scenes, assets
  std::string dataFolder;     // the private data folder; created by whoever writes first
};

}  // namespace rd

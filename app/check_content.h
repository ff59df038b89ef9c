#pragma once
// ragdash --check-content [--json] [--content DIR]: loads every scene of the build list as
// the game would (instances expanded, template files and assets read, nothing run) and
// prints one line a scene with its number of objects and of components of each type; with
// `json`, one object {"scenes": [{"index": 0, "name": "Main", "objects": 12,
// "components": {"GameBehaviour": 1, ...}}, ...]} on `out`. The first content error ends the
// check: its message (file and JSON path) goes to `err` and the exit code is kContent. Once
// every scene loads, a sound clip the content names without its file is a content error too
// (one line each on `err`; see missing_clips.h), and so is an entry of the level list of the
// game controller's initial record whose build index is not its level number, or that names no
// playable level scene, an initial Level below 1, and a main scene index of a MainSceneLoader
// that names no scene with the game controller (see levels/level_scenes.h).

#include <cstdio>
#include <string>

namespace rd::app {

int CheckContent(const std::string& contentFolder, bool json, std::FILE* out, std::FILE* err);

}  // namespace rd::app

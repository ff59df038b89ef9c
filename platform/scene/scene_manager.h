#pragma once
// Scenes by build index: asynchronous additive load and unload with a done flag, the
// list of loaded scenes by position, the active scene, and a load that replaces every
// loaded scene. A World service: world.Service<SceneManager>().
//
// Timing: an additive load or an unload started in frame N completes at the end of frame
// N (after deferred destruction), so code that polls `done` once a frame sees it set in
// frame N+1; the loaded scene's objects are created and activated at that moment, and
// instantiated objects keep going to the active scene until it is changed. A replacing
// load takes effect at the end of the frame in which it is asked for.
// A build index or name that does not exist, or a scene file that does not load, is a
// content error: the call throws ContentError (naming the file and the JSON path) and
// nothing of that scene is applied. The first such error is also kept (firstContentError):
// a load made deep inside a task may fail where nobody catches it, and a headless run must
// still end on it with the message.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace rd {

class World;

struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SceneOperation {
 public:
  bool done() const { return done_; }

 private:
  friend class SceneManager;
  bool done_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();

  std::shared_ptr<SceneOperation> LoadSceneAdditiveAsync(int buildIndex);
  std::shared_ptr<SceneOperation> UnloadSceneAsync(int buildIndex);
  // Replaces all loaded scenes at the end of this frame.
  void LoadScene(int buildIndex);
  void LoadScene(const std::string& name);
  // True from a LoadScene to the end of its frame: whatever is loaded now is on its way out.
  bool replacing() const;
  // Loads a scene at once, replacing whatever is loaded, and makes it active: the start of
  // a run, before the first frame.
  Scene& StartWith(int buildIndex);

  int sceneCount() const;         // loaded scenes, by position
  Scene* GetSceneAt(int position) const;
  Scene* GetActiveScene() const;
  bool SetActiveScene(Scene* scene);
  // Build index of a scene name, or -1.
  int BuildIndexOf(const std::string& name) const;
  int buildSceneCount() const;

  // The message of the first ContentError any call above has thrown, or nothing.
  const std::optional<std::string>& firstContentError() const;
  // Keeps `message` as the first content error when none is kept yet: a fault of the scene data
  // that the game's own checks find ends the run as a scene that does not load does.
  void KeepContentError(const std::string& message);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rd

/*
 * Reloads the active scene by its name; a missing active scene or a standard exception from the
 * load ends in the error log instead of reaching the caller.
 */
#include "levels/restart_scene.h"

#include <exception>

#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"

namespace rd {

void RestartScene::ReloadScene() {
  SceneManager& scenes = world().Service<SceneManager>();
  Scene* active = scenes.GetActiveScene();
  if (!active) {
    log::Error("RestartScene: there is no active scene to reload");
    return;
  }
  try {
    scenes.LoadScene(active->name());
  } catch (const std::exception& e) {
    log::Errorf("RestartScene: cannot reload scene \"{}\": {}", active->name(), e.what());
  }
}

}  // namespace rd

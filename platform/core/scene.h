#pragma once
// A loaded scene: its root objects in order, its name and build index (-1 for scenes made
// in code). Owned by the World. While a destruction pass runs, roots it has destroyed are
// still listed (dead: alive() is false) until it ends.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"

namespace rd {

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), build_index_(buildIndex) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return build_index_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  bool unloading() const { return unloading_; }

 private:
  friend class World;
  friend class SceneObject;
  std::string name_;
  int build_index_;
  std::vector<std::unique_ptr<SceneObject>> roots_;  // dead ones only during a destruction pass
  bool unloading_ = false;
  bool dead_roots_ = false;
};

}  // namespace rd

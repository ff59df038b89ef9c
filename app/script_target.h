#pragma once
// Binds a script's commands to the running world's input and UI.

#include "app/script.h"

namespace rd {
class World;
}

namespace rd::app {

class WorldScriptTarget : public ScriptTarget {
 public:
  explicit WorldScriptTarget(World& world) : world_(world) {}
  void Tap(float x, float y) override;
  void Hold(float x, float y) override;
  void Release() override;
  void Key(const std::string& name) override;
  bool Press(const std::string& name) override;

 private:
  World& world_;
  float last_x_ = 0.5f, last_y_ = 0.5f;
};

}  // namespace rd::app

#pragma once
// Binds a script's commands to the running world's input and UI.

#include <functional>
#include <string>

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
  void Screenshot(const std::string& file) override;
  // What `screenshot FILE` does: the launcher asks its window for the next frame.
  void SetScreenshot(std::function<void(const std::string&)> fn) { screenshot_ = std::move(fn); }

 private:
  World& world_;
  std::function<void(const std::string&)> screenshot_;
  float last_x_ = 0.5f, last_y_ = 0.5f;
};

}  // namespace rd::app

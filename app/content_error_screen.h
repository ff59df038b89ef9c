#pragma once
// What a window shows instead of the game once a content error has stopped it: the error's
// message (the file, the JSON path and what was wrong) on a plain screen, and how to quit.
// It is a world of its own holding only UI, so drawing it runs nothing of the broken game.

#include <memory>
#include <string>
#include <vector>

namespace rd {
class World;
}

namespace rd::app {

class ContentErrorScreen {
 public:
  static constexpr const char* kTitle = "Content error";
  static constexpr const char* kHint = "Press Escape or close the window to quit";

  explicit ContentErrorScreen(const std::string& message);
  ~ContentErrorScreen();

  World& world() { return *world_; }

  // The message as the screen's lines: one part a line where the message joins parts with
  // ": " (file, "at PATH", what was wrong), and a part longer than `width` characters
  // broken after a space or a slash before it.
  static std::vector<std::string> Lines(const std::string& message, size_t width);

 private:
  std::unique_ptr<World> world_;
};

}  // namespace rd::app

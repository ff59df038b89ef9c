#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (through EGL when
// SDL_VIDEODRIVER=offscreen), resizable, portrait by default, high-DPI aware.

#include <memory>
#include <string>

struct SDL_Window;

namespace rd {

struct WindowOptions {
  int width = 540;  // window points
  int height = 960;
  std::string title = "ragdash";
  bool vsync = true;
};

class Window {
 public:
  // Null with the reason (no display, no GL 3.3 context) in `error`.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Framebuffer pixels (larger than the window's points on a high-density display): the
  // size the GL surface really has. SDL records the sizes the window system reports, and
  // where nothing answers a request (fullscreen with no window manager, the offscreen
  // driver) it records the asked size for a surface that never took it; drawing by that
  // record shows a corner of the frame. So the surface itself is asked first.
  void DrawableSize(int& width, int& height) const;
  // The window's size in points, which pointer events count in: the surface's size in
  // SDL's ratio of points to pixels.
  void PointSize(int& width, int& height) const;
  // Leaving fullscreen asks for the windowed size again, so SDL's record and the window
  // agree whether or not a window manager acted on the way in.
  void ToggleFullscreen();
  // 0 off, 1 on, -1 adaptive where the driver has it (falls back to on).
  void SetSwapInterval(int interval);
  void Swap();
  SDL_Window* sdl() const { return window_; }
  uint32_t id() const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int swapInterval_ = -2;
  int windowedWidth_ = 0, windowedHeight_ = 0;  // points, before the last F11 into fullscreen
};

}  // namespace rd

#include "platform/window/window.h"

#include <SDL.h>

#include "platform/render/gl/gl_api.h"

#if defined(__linux__)
#include <epoxy/egl.h>
#include <epoxy/glx.h>
#endif

namespace rd {

namespace {
// The current GL surface's size from EGL (offscreen, Wayland) or GLX (X11); false where
// neither can tell.
bool SurfaceSize(int& width, int& height) {
#if defined(__linux__)
  if (epoxy_has_egl()) {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = display != EGL_NO_DISPLAY ? eglGetCurrentSurface(EGL_DRAW) : EGL_NO_SURFACE;
    EGLint w = 0, h = 0;
    if (surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
        eglQuerySurface(display, surface, EGL_HEIGHT, &h) && w > 0 && h > 0) {
      width = w;
      height = h;
      return true;
    }
  }
  // GLX is asked only where SDL drives X11: elsewhere its library may be missing.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && SDL_strcmp(driver, "x11") == 0) {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = display ? glXGetCurrentDrawable() : 0;
    unsigned w = 0, h = 0;
    if (drawable) {
      glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
      glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
    }
    if (w > 0 && h > 0) {
      width = static_cast<int>(w);
      height = static_cast<int>(h);
      return true;
    }
  }
#else
  (void)width;
  (void)height;
#endif
  return false;
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
#if defined(__linux__)
  // Without a display address SDL would try every driver (and their libraries would print
  // their own complaints) before falling back to offscreen: say it once, plainly.
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
    return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set; SDL_VIDEODRIVER=offscreen draws without one)");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
  // SDL falls back to its offscreen driver when no display answers; a window nobody can see
  // is only wanted when asked for by name (SDL_VIDEODRIVER=offscreen for tests and pictures).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("no display (neither X11 nor Wayland answered; SDL_VIDEODRIVER=offscreen draws without one)");
  }
  std::unique_ptr<Window> w(new Window());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gl::kEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl::kEs ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Four samples smooth the low-poly edges; drivers without them get a plain context.
  for (int samples : {4, 0}) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!w->window_) continue;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) break;
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->window_ || !w->context_) {
    std::string why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    w.reset();
    return fail(why);
  }
  SDL_SetWindowMinimumSize(w->window_, 180, 320);
  w->SetSwapInterval(o.vsync ? 1 : 0);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::DrawableSize(int& width, int& height) const {
  if (!SurfaceSize(width, height)) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::PointSize(int& width, int& height) const {
  int pw = 0, ph = 0, recordedW = 0, recordedH = 0;
  SDL_GetWindowSize(window_, &width, &height);
  SDL_GL_GetDrawableSize(window_, &recordedW, &recordedH);
  if (!SurfaceSize(pw, ph) || recordedW <= 0 || recordedH <= 0) return;
  width = static_cast<int>(static_cast<int64_t>(pw) * width / recordedW);
  height = static_cast<int>(static_cast<int64_t>(ph) * height / recordedH);
}

void Window::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) {
    PointSize(windowedWidth_, windowedHeight_);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  if (windowedWidth_ > 0 && windowedHeight_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
}

void Window::SetSwapInterval(int interval) {
  if (interval == swapInterval_) return;
  swapInterval_ = interval;
  if (SDL_GL_SetSwapInterval(interval) != 0 && interval < 0) SDL_GL_SetSwapInterval(1);
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

uint32_t Window::id() const { return SDL_GetWindowID(window_); }

}  // namespace rd

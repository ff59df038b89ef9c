#pragma once
// Draws one frame of a world into the current GL context's default framebuffer: sky, shadow
// map, meshes, lines and particles through the main camera, then the UI. The window front
// end owns the context; the renderer owns every GL object it makes and frees them in
// Release (call it while the context is still current).
//
// Steady frames make no GL objects and no heap allocations: every list and buffer keeps its
// capacity from frame to frame and grows only when the scene does.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl/effects_pass.h"
#include "platform/render/gl/look.h"
#include "platform/render/gl/scene_pass.h"
#include "platform/render/gl/ui_pass.h"

namespace rd::gl {

struct FrameStats {
  uint64_t drawCalls = 0;       // this frame
  uint64_t objectsCreated = 0;  // GL objects made during this frame
  size_t meshes = 0, effects = 0, uiElements = 0;
  size_t shadowCasters = 0;  // mesh renderers drawn into the shadow map
};

class Renderer {
 public:
  // Needs OpenGL 3.3 core; false with the reason otherwise.
  bool Init(std::string* error);
  void Release();
  ~Renderer();

  // `uiScale`: framebuffer pixels per UI screen pixel (see UiPass).
  void Draw(World& world, int framebufferWidth, int framebufferHeight, float uiScale);

  // The last frame as tightly packed RGBA rows, top row first.
  bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;

  const FrameStats& lastFrame() const { return last_; }
  const Counters& counters() const { return counters_; }
  Look& look() { return look_; }

 private:
  bool ready_ = false;
  Counters counters_;
  FrameStats last_;
  Look look_;
  ScenePass scene_;
  EffectsPass effects_;
  UiPass ui_;
};

}  // namespace rd::gl

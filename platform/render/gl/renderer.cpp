/*
 * Runs the scene, effects and UI passes in that order on one shared set of counters, so each
 * frame's cost is the difference between two readings of them. Init must succeed before Draw.
 * ReadPixels takes what is in the default framebuffer at the time, so it belongs after Draw.
 */
#include "platform/render/gl/renderer.h"

#include <cstring>

#include "platform/camera/camera.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace rd::gl {

bool Renderer::Init(std::string* error) {
  // epoxy gives major * 10 + minor: 3.2 comes back as 32, fails the test and is printed as "3.2".
  int version = epoxy_gl_version();
  if (version < 33) {
    if (error) *error = "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) + " (3.3 needed)";
    return false;
  }
  if (!scene_.Init(counters_, error) || !effects_.Init(counters_, error) || !ui_.Init(counters_, error)) return false;
  ready_ = true;
  return true;
}

void Renderer::Release() {
  if (!ready_) return;
  ui_.Release();
  effects_.Release();
  scene_.Release();
  ready_ = false;
}

Renderer::~Renderer() = default;

void Renderer::Draw(World& world, int fbWidth, int fbHeight, float uiScale) {
  // The counters keep running from frame to frame: 500 draw calls before and 540 after make 40 for
  // this one.
  const Counters before = counters_;
  last_ = {};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, fbWidth, fbHeight);
  // glClear obeys the depth mask, so with writes left off the old depths would survive.
  glDepthMask(GL_TRUE);
  glClearColor(look_.skyHorizon.x, look_.skyHorizon.y, look_.skyHorizon.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (Camera* cam = Camera::Main(world)) {
    View v;
    v.width = fbWidth;
    v.height = fbHeight;
    v.view = cam->ViewMatrix();
    // The camera's own aspect is that of the game's screen, which the front end keeps equal
    // to the window's.
    v.proj = cam->ProjectionMatrix();
    v.viewProj = v.proj * v.view;
    const Transform& t = cam->transform();
    v.eye = t.position();
    v.forward = t.forward();
    v.right = t.right();
    v.up = t.up();
    // The 0 is the framebuffer to return to after the shadow map; shadowCasters() is counted
    // inside this call.
    last_.meshes = scene_.Draw(world, v, look_, counters_, 0);
    last_.shadowCasters = scene_.shadowCasters();
    last_.effects = effects_.Draw(world, v, counters_);
  }
  last_.uiElements = ui_.Draw(world, fbWidth, fbHeight, uiScale, counters_);
  last_.drawCalls = counters_.drawCalls - before.drawCalls;
  last_.objectsCreated = counters_.objectsCreated - before.objectsCreated;
}

bool Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
  if (width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom-up; image files top-down.
  std::vector<uint8_t> tmp(row);
  // With an odd height the middle row stays put: of 5 rows, 0 and 4 swap, then 1 and 3.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Blending also lowers the stored alpha (0.5 over 1 leaves 0.75), which would make the image
  // partly see-through.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

}  // namespace rd::gl

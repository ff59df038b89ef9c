#pragma once
// The camera the scene is rendered through. Virtual cameras (virtual_camera.h) place it each
// frame; without them it stays where its transform is.
//
// Axes follow math.h: the camera looks along its transform's +z with +y up. Viewport points
// run from (0, 0) at the bottom-left to (1, 1) at the top-right; screen points are the same in
// pixels of the view. Their z is the distance in front of the camera along its forward axis.

#include <glm/mat4x4.hpp>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class World;

class Camera : public Behaviour {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 500;
  bool isMain = false;  // marks the main camera where a scene has several

  // The first active-and-enabled camera marked isMain, else the first active-and-enabled
  // camera; in activation order (hierarchy order within one loaded scene). Null if none.
  static Camera* Main(World& world);

  // Size of the view in pixels: the game's one screen, the Input service's, which the UI
  // and the pointer measure in too (a portrait phone until the front end sizes it to the
  // window). Setting it here sets that screen, for every camera.
  void SetPixelSize(int width, int height);
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
  }

  // World to GL eye space (looking down -z). The z flip turns the game's axes into GL's, which
  // mirrors handedness: the renderer picks its front-face winding accordingly.
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;

  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;

  void OnActivate() override;
  void OnDeactivate() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("fieldOfView", &Camera::fieldOfView);
    f.Field("nearPlane", &Camera::nearPlane);
    f.Field("farPlane", &Camera::farPlane);
    f.Field("isMain", &Camera::isMain);
  }
};

}  // namespace rd

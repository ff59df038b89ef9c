/*
 * Keeps a per-world list of active cameras, from which the main one is picked, and converts points
 * between world, viewport and screen space. Activation and deactivation maintain the list, so the
 * lookup never sees a disabled camera. World points go through the view and projection matrices to
 * viewport fractions, then are scaled by the pixel size held in the Input service.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cassert>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace rd {
namespace {

// The active-and-enabled cameras of one world, in activation order, so finding the main camera
// (twice a frame: brain and shake) does not walk the scene.
struct CameraList {
  explicit CameraList(World&) {}
  std::vector<Camera*> cameras;
};

}  // namespace

Camera* Camera::Main(World& world) {
  auto* list = world.FindService<CameraList>();
  if (!list || list->cameras.empty()) return nullptr;
  for (Camera* c : list->cameras)
    if (c->isMain) return c;
  return list->cameras.front();
}

void Camera::OnActivate() { world().Service<CameraList>().cameras.push_back(this); }

void Camera::OnDeactivate() {
  if (auto* list = world().FindService<CameraList>()) std::erase(list->cameras, this);
}

void Camera::SetPixelSize(int width, int height) {
  // aspect() and ScreenToViewportPoint divide by these sizes, so neither may be zero.
  assert(width > 0 && height > 0 && "a view has a positive size");
  world().Service<Input>().SetScreenSize(width, height);
}

int Camera::pixelWidth() const { return world().Service<Input>().screenWidth(); }
int Camera::pixelHeight() const { return world().Service<Input>().screenHeight(); }

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  glm::mat4 eye = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  // The inverse gives camera axes with +z forward, and the scale then flips z: a point 5 units
  // ahead ends up at eye z = -5.
  return glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(eye);
}

glm::mat4 Camera::ProjectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearPlane, farPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec4 eye = ViewMatrix() * Vec4(world, 1);
  const Vec4 clip = ProjectionMatrix() * eye;
  // For this projection clip.w is the distance in front of the camera, so it is zero for points
  // level with the camera, where the divide below has no answer; they read as the view's centre at
  // depth 0.
  if (clip.w == 0) return {0.5f, 0.5f, 0};
  const Vec3 ndc = Vec3(clip) / clip.w;
  // Maps -1..1 to 0..1, so an ndc.x of 0.5 becomes 0.75. A point behind the camera still gets an x
  // and y, and only its negative z tells it apart.
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -eye.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& screen) const {
  return {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()),
          screen.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& viewport) const {
  return {viewport.x * static_cast<float>(pixelWidth()),
          viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

}  // namespace rd

#include "platform/render/shadow_view.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace rd {

glm::mat4 ShadowViewProj(Vec3 sunDirection, Vec3 focus, float radius, int mapSize, float back, float near,
                         float far) {
  const Vec3 sun = glm::normalize(sunDirection);
  // Through the world's origin, so the axes (and the texel grid on them) do not follow the focus.
  const glm::mat4 axes = glm::lookAt(Vec3(0), sun, std::abs(sun.y) > 0.99f ? kForward : kUp);
  const glm::vec4 f = axes * glm::vec4(focus, 1);
  const float texel = 2 * radius / static_cast<float>(mapSize);
  const float x = std::round(f.x / texel) * texel;
  const float y = std::round(f.y / texel) * texel;
  // The view looks down -z: the focus lies -f.z ahead of the origin, the eye `back` before it.
  const float eye = -f.z - back;
  return glm::ortho(x - radius, x + radius, y - radius, y + radius, eye + near, eye + far) * axes;
}

}  // namespace rd

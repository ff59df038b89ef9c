// The shadow map's square: it follows the focus by whole texels of a grid the sun fixes, so a
// still shadow's edge falls on the same texels wherever the camera glides.

#include "platform/render/shadow_view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rd {
namespace {

constexpr float kRadius = 18, kBack = 60, kNear = 1, kFar = 140;
constexpr int kMap = 1024;

// A world point's place on the map, in texels.
glm::vec2 Texel(const glm::mat4& m, Vec3 world) {
  const glm::vec4 p = m * glm::vec4(world, 1);
  return (glm::vec2(p) * 0.5f + 0.5f) * static_cast<float>(kMap);
}

TEST(ShadowViewTest, AGlidingFocusMovesTheSquareByWholeTexels) {
  const Vec3 suns[] = {{0.4f, -1, 0.3f}, {0, -1, 0}, {-0.7f, -0.5f, 0.2f}};
  const Vec3 corner{3.3f, 0.5f, -7.1f};  // where a crate's shadow edge stands
  for (const Vec3& sun : suns) {
    const glm::mat4 first = ShadowViewProj(sun, {0, 0, 0}, kRadius, kMap, kBack, kNear, kFar);
    const glm::vec2 at = Texel(first, corner);
    // A camera gliding in small steps, fractions of a texel (0.035 m) and more.
    for (float step = 0.01f; step < 3; step *= 1.7f) {
      SCOPED_TRACE(testing::Message() << "sun " << sun.x << "," << sun.y << "," << sun.z << " step " << step);
      const Vec3 focus{step, 0, step * 0.6f};
      const glm::mat4 m = ShadowViewProj(sun, focus, kRadius, kMap, kBack, kNear, kFar);
      const glm::vec2 moved = Texel(m, corner) - at;
      EXPECT_NEAR(moved.x, std::round(moved.x), 2e-2f) << "the edge slid off its texel";
      EXPECT_NEAR(moved.y, std::round(moved.y), 2e-2f) << "the edge slid off its texel";
      // The focus stays within half a texel of the square's centre...
      const glm::vec2 centre = Texel(m, focus);
      EXPECT_LE(std::abs(centre.x - kMap / 2.0f), 0.51f);
      EXPECT_LE(std::abs(centre.y - kMap / 2.0f), 0.51f);
      // ...and at the depth the eye `back` metres behind it gives.
      const float z = (m * glm::vec4(focus, 1)).z;
      EXPECT_NEAR(z, ((kBack - kNear) / (kFar - kNear)) * 2 - 1, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace rd

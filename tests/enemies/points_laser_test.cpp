// The laser line stays stretched between its two transforms as they move.

#include "enemies/points_laser.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/render/line_renderer.h"

namespace rd {
namespace {

// The points are roots apart from the beam object, and the line must hold their world positions
// exactly.
TEST(PointsLaserTest, KeepsTheLineBetweenItsPointsEveryFrame) {
  World world;
  SceneObject* a = world.CreateObject("A");
  SceneObject* b = world.CreateObject("B");
  SceneObject* beam = world.CreateObject("Beam");
  auto* line = beam->AddComponent<LineRenderer>();
  auto* laser = beam->AddComponent<PointsLaser>();
  laser->_startPoint = &a->transform();
  laser->_endPoint = &b->transform();
  laser->_line = line;
  a->transform().SetLocalPosition({1, 0, 0});
  b->transform().SetLocalPosition({4, 1, 2});
  // Moving a transform does not change the line by itself; the laser copies the positions during a
  // frame, so each check follows a step.
  world.Step(1.0 / 60);
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(0), Vec3(1, 0, 0));
  EXPECT_EQ(line->GetPosition(1), Vec3(4, 1, 2));
  // Only one end moves, which shows that the positions are read again each frame while the other
  // end stays as it was.
  b->transform().SetLocalPosition({-2, 0, 5});
  world.Step(1.0 / 60);
  EXPECT_EQ(line->GetPosition(0), Vec3(1, 0, 0));
  EXPECT_EQ(line->GetPosition(1), Vec3(-2, 0, 5));
}

}  // namespace
}  // namespace rd

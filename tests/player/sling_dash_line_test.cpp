// The dotted line: its dots are made once and split the line into equal steps.

#include "player/sling_dash_line.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"

namespace rd {
namespace {

TEST(DashLineTest, SevenDotsAndTheEndDotSplitTheLineIntoEightSteps) {
  World world;
  SceneObject dot("Dot");
  SceneObject endDot("EndDot");
  SceneObject* o = world.CreateObject("Line");
  auto* line = o->AddComponent<DashLine>();
  line->_lineDot = &dot;
  line->_endPointDot = &endDot;
  line->StartPos = {0, 0, 0};
  line->EndPos = {0, 0, 8};
  world.Step(0.02);
  ASSERT_EQ(line->_lineDots.size(), 7u);
  ASSERT_EQ(o->childCount(), 8u) << "seven dots and the end dot's copy, as children";
  for (int i = 0; i < 7; ++i)
    EXPECT_NEAR(glm::distance(line->_lineDots[i]->transform().position(), Vec3(0, 0, i + 1)), 0, 1e-5);
  ASSERT_TRUE(line->_endPointDot);
  EXPECT_NE(line->_endPointDot.get(), &endDot) << "replaced by its copy";
  EXPECT_EQ(line->_endPointDot->transform().position(), Vec3(0, 0, 8));

  line->StartPos = {2, 0, 0};
  line->EndPos = {2, 4, 0};
  // Changed after the dots exist, so it must neither add nor remove any, nor alter the spacing.
  line->_dotsCount = 3;
  world.Step(0.02);
  EXPECT_EQ(line->_lineDots.size(), 7u) << "the dots are made only once";
  // The second dot lies at 2/8 of the 4 units, y = 1. Spacing by the new count of 3 would put it
  // at 2/4, y = 2.
  EXPECT_NEAR(glm::distance(line->_lineDots[1]->transform().position(), Vec3(2, 1, 0)), 0, 1e-5);
  EXPECT_EQ(o->childCount(), 8u);
}

}  // namespace
}  // namespace rd

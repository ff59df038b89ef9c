/*
 * Copies the positions of the two end transforms into points 0 and 1 of the line renderer.
 */
#include "enemies/points_laser.h"

#include "levels/required_reference.h"
#include "platform/core/transform.h"
#include "platform/render/line_renderer.h"

namespace rd {

void PointsLaser::UpdateLinePoint() {
  LineRenderer& line = RequireReference(_line, *this, "_line");
  // Only grows the line: one that already has more than two points keeps its count.
  if (line.positionCount() < 2) line.SetPositionCount(2);
  line.SetPosition(0, RequireReference(_startPoint, *this, "_startPoint").position());
  line.SetPosition(1, RequireReference(_endPoint, *this, "_endPoint").position());
}

}  // namespace rd

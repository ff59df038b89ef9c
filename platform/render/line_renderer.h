#pragma once
// A flat strip through a list of points, facing the camera, drawn unlit in one colour: the
// dash connection line, lasers and outlines. Positions are world points when useWorldSpace
// is set, else points of the object's local space.

#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {

class LineRenderer final : public Behaviour {
 public:
  std::vector<Vec3> positions;
  float width = 0.05f;  // metres
  Color color = Color::White();
  bool useWorldSpace = true;

  int positionCount() const { return static_cast<int>(positions.size()); }
  // Grows with points at the origin, or drops the last ones. Negative counts read as 0.
  void SetPositionCount(int n);
  void SetPositions(std::span<const Vec3> points) { positions.assign(points.begin(), points.end()); }
  // Out of range is a programming mistake: it asserts, and in release is logged and ignored.
  void SetPosition(int index, Vec3 p);
  Vec3 GetPosition(int index) const;
  // The i-th point in world space.
  Vec3 WorldPosition(int index) const;

  template <class F>
  static void Describe(F& f) {
    f.Field("positions", &LineRenderer::positions);
    f.Field("width", &LineRenderer::width);
    f.Field("color", &LineRenderer::color);
    f.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  }
};

}  // namespace rd

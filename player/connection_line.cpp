#include "player/connection_line.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace rd {

void ConnectionLine::SetPositions(const Vec3& start, const Vec3& end) {
  // The two points of _line join here with the render components.
  if (!_arrow) return;
  Transform& arrow = _arrow->transform();
  arrow.SetPosition(end);
  arrow.LookAt(arrow.position() + SafeNormalize(end - start));
}

}  // namespace rd

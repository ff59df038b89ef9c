#include "player/connection_line.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/line_renderer.h"

namespace rd {

void ConnectionLine::SetPositions(const Vec3& start, const Vec3& end) {
  if (LineRenderer* line = _line.get()) {
    if (line->positionCount() != 2) line->SetPositionCount(2);
    line->SetPosition(0, start);
    line->SetPosition(1, end);
  }
  if (!_arrow) return;
  Transform& arrow = _arrow->transform();
  arrow.SetPosition(end);
  arrow.LookAt(arrow.position() + SafeNormalize(end - start));
}

}  // namespace rd

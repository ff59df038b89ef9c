/*
 * Places a two-point line and its arrow head, and recolours both when reachability changes. Either
 * part may be missing; the other is still updated.
 */
#include "player/connection_line.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"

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

void ConnectionLine::SetReachable(bool reachable) {
  // Without this return, a repeated false would save the out-of-reach colour as the line's own,
  // and a later true would restore that instead of the original.
  if (reachable == reachable_) return;
  reachable_ = reachable;
  if (LineRenderer* line = _line.get()) {
    if (!reachable) lineColor_ = line->color;
    line->color = reachable ? lineColor_ : _outOfReachColor;
  }
  if (SceneObject* arrow = _arrow.get())
    if (MeshRenderer* head = arrow->GetComponent<MeshRenderer>()) {
      if (reachable)
        head->ClearColorOverride();
      else
        head->SetColorOverride("_Color", _outOfReachColor);
    }
}

}  // namespace rd

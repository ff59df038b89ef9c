/*
 * Resizes a line's point list and gives bounds-checked access to it, with the world-space read
 * built on the local one.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>
#include <cassert>

#include "platform/core/transform.h"
#include "platform/log/log.h"

namespace rd {

void LineRenderer::SetPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(n, 0)), Vec3(0)); }

void LineRenderer::SetPosition(int index, Vec3 p) {
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
  if (index < 0 || index >= positionCount()) {
    assert(!"LineRenderer::SetPosition: index out of range");
    log::Errorf("[Render] LineRenderer::SetPosition({}) with {} positions", index, positionCount());
    return;
  }
  positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    assert(!"LineRenderer::GetPosition: index out of range");
    // With asserts compiled out, a bad index reads as the origin.
    return Vec3(0);
  }
  return positions[static_cast<size_t>(index)];
}

Vec3 LineRenderer::WorldPosition(int index) const {
  Vec3 p = GetPosition(index);
  return useWorldSpace ? p : transform().TransformPoint(p);
}

}  // namespace rd

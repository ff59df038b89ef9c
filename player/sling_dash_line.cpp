#include "player/sling_dash_line.h"

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace rd {

void DashLine::OnFirstFrame() {
  SceneObject& dot = RequireReference(_lineDot, *this, "_lineDot");
  for (int i = 0; i < _dotsCount; ++i) _lineDots.emplace_back(world().Instantiate(dot, &object()));
  _endPointDot = world().Instantiate(RequireReference(_endPointDot, *this, "_endPointDot"), &object());
}

void DashLine::OnFrame() {
  const float d = glm::distance(StartPos, EndPos);
  const Vec3 u = SafeNormalize(EndPos - StartPos);
  const float step = d / static_cast<float>(_lineDots.size() + 1);
  for (size_t i = 0; i < _lineDots.size(); ++i)
    if (SceneObject* dot = _lineDots[i].get()) dot->transform().SetPosition(StartPos + u * step * static_cast<float>(i + 1));
  if (SceneObject* end = _endPointDot.get()) end->transform().SetPosition(EndPos);
}

}  // namespace rd

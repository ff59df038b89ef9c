/*
 * Creates the dots on the first frame, then on each frame updates their look and lays them out
 * between StartPos and EndPos. Apply remembers the tint and visibility it last painted, so the
 * renderers are touched only after a change.
 */
#include "player/sling_dash_line.h"

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"

namespace rd {

void DashLine::OnFirstFrame() {
  SceneObject& dot = RequireReference(_lineDot, *this, "_lineDot");
  for (int i = 0; i < _dotsCount; ++i) _lineDots.emplace_back(world().Instantiate(dot, &object()));
  // The reference changes from template to copy here, so OnFrame moves the copy and not the
  // template.
  _endPointDot = world().Instantiate(RequireReference(_endPointDot, *this, "_endPointDot"), &object());
  // Forces the Apply below to paint, so the new dots take on a tint or hiding set before they
  // existed.
  tinted_ = false;
  appliedShown_ = true;
  Apply();
}

// The tint replaces each dot's colour while it differs from white; white gives the dots
// their own colours back.
void DashLine::Apply() {
  if (tinted_ && appliedTint_ == tint_ && appliedShown_ == shown_) return;
  tinted_ = true;
  appliedTint_ = tint_;
  appliedShown_ = shown_;
  auto paint = [this](SceneObject* dot) {
    if (!dot) return;
    if (dot->activeSelf() != shown_) dot->SetActive(shown_);
    if (MeshRenderer* r = dot->GetComponent<MeshRenderer>()) {
      if (tint_ == Color::White())
        r->ClearColorOverride();
      else
        r->SetColorOverride("_Color", tint_);
    }
  };
  for (const Ref<SceneObject>& dot : _lineDots) paint(dot.get());
  paint(_endPointDot.get());
}

void DashLine::OnFrame() {
  Apply();
  const float d = glm::distance(StartPos, EndPos);
  const Vec3 u = SafeNormalize(EndPos - StartPos);
  // One more step than there are dots keeps the last dot short of the end: 7 dots over a distance
  // of 8 sit at 1 to 7, and the end dot at 8. Without dots the divisor is still 1.
  const float step = d / static_cast<float>(_lineDots.size() + 1);
  for (size_t i = 0; i < _lineDots.size(); ++i)
    if (SceneObject* dot = _lineDots[i].get()) dot->transform().SetPosition(StartPos + u * step * static_cast<float>(i + 1));
  if (SceneObject* end = _endPointDot.get()) end->transform().SetPosition(EndPos);
}

}  // namespace rd

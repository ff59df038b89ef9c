#include "player/grey_out.h"

#include <vector>

#include "platform/core/scene_object.h"
#include "platform/render/mesh_renderer.h"

namespace rd {

void GreyOut(bool named, MeshRenderer* renderer, const SceneObject& body, Color dead) {
  if (named) {
    if (renderer) renderer->SetColorOverride(MeshRenderer::kColorProperty, dead);
    return;
  }
  // Once per death, not per frame: the list may allocate.
  std::vector<MeshRenderer*> renderers;
  body.GetComponentsInChildren(renderers, /*includeInactive=*/true);
  for (MeshRenderer* r : renderers) r->SetColorOverride(MeshRenderer::kColorProperty, dead);
}

}  // namespace rd

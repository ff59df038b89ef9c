/*
 * Both lookups climb the object tree; isRoot starts from the parent so that a canvas does not find
 * itself.
 */
#include "platform/ui/canvas.h"

#include "platform/core/scene_object.h"

namespace rd {

Canvas* Canvas::Of(const SceneObject& o) { return o.GetComponentInParent<Canvas>(); }

bool Canvas::isRoot() const {
  const SceneObject* parent = object().parent();
  return parent == nullptr || parent->GetComponentInParent<Canvas>() == nullptr;
}

}  // namespace rd

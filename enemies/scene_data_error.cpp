/*
 * Builds readable object paths and logs each kind of scene data problem once per component,
 * remembering the reported ones as bits.
 */
#include "enemies/scene_data_error.h"

#include <fmt/format.h>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/log/log.h"

namespace rd {

std::string ObjectPath(const SceneObject& object) {
  std::string path = object.name();
  // Walks up to the root, putting each parent in front: "Leaf", "Child/Leaf", "Root/Child/Leaf".
  for (const SceneObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

void SceneDataErrors::Report(const Component& owner, unsigned which, std::string_view problem) {
  if (Reported(which)) return;
  // Problem 1 sets bit 1 (value 2), leaving problem 0 still reportable.
  reported_ |= 1u << which;
  const std::string type = owner.type() ? owner.type()->name : std::string("component");
  log::Errorf("{} on '{}': {}", type, ObjectPath(owner.object()), problem);
}

}  // namespace rd

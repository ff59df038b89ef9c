/*
 * Words the error for an empty reference so that the object can be found in its scene.
 */
#include "levels/required_reference.h"

#include <fmt/format.h>

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"

namespace rd {

std::string MissingReferenceMessage(const Component& owner, std::string_view field) {
  const std::string type = owner.type() ? owner.type()->name : std::string("component");
  std::string place = owner.object().name();
  // Parents go in front: "Gate" becomes "Hall/Gate", then "Level/Hall/Gate".
  for (const SceneObject* p = owner.object().parent(); p; p = p->parent())
    place = p->name() + "/" + place;
  return fmt::format("{} on '{}': {} is not set", type, place, field);
}

}  // namespace rd

/*
 * Looks up the other party's transform here, since the header only forward-declares SceneObject.
 */
#include "platform/physics/collision.h"

#include "platform/core/scene_object.h"

namespace rd {

Transform* Collision::transform() const { return object ? &object->transform() : nullptr; }

}  // namespace rd

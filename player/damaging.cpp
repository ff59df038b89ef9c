/*
 * Goes from the collider to its rigid body first, so several colliders of one body share one
 * Damaging.
 */
#include "player/damaging.h"

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace rd {

const Damaging* DamagingOf(const Collider& entering) {
  const Rigidbody* body = entering.attachedRigidbody();
  return body ? body->GetComponent<Damaging>() : nullptr;
}

}  // namespace rd

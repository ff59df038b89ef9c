/*
 * Holds the listed bodies kinematic from creation and releases them on activation, after the
 * animator is off so the two do not compete. Gravity is a separate switch that leaves the
 * kinematic state alone.
 */
#include "player/character_ragdoll_data_provider.h"

#include "platform/anim/animator.h"
#include "platform/physics/rigidbody.h"

namespace rd {

void CharacterRagdollDataProvider::OnCreate() {
  for (const Ref<Rigidbody>& part : ragdollParts)
    if (part) part->set_isKinematic(true);
}

void CharacterRagdollDataProvider::ActivateRagdoll() {
  if (animator) animator->set_enabled(false);
  for (const Ref<Rigidbody>& part : ragdollParts)
    if (part) part->set_isKinematic(false);
}

void CharacterRagdollDataProvider::SetActiveGravity(bool enabled) {
  for (const Ref<Rigidbody>& part : ragdollParts)
    if (part) part->set_useGravity(enabled);
}

}  // namespace rd

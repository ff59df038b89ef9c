#pragma once
// Switches a rig from animation to free ragdoll: its parts are kinematic (posed by the
// animation) from creation until ActivateRagdoll, and physics owns them afterwards. There is
// no way back.

#include <vector>

#include "platform/core/component.h"

namespace rd {

class Animator;
class Rigidbody;

class CharacterRagdollDataProvider : public Behaviour {
 public:
  Ref<Animator> animator;
  std::vector<Ref<Rigidbody>> ragdollParts;

  template <class F>
  static void Describe(F& f) {
    f.Field("animator", &CharacterRagdollDataProvider::animator);
    f.Field("ragdollParts", &CharacterRagdollDataProvider::ragdollParts);
  }

  void OnCreate() override;

  // Disables the animation controller, then makes every part non-kinematic.
  void ActivateRagdoll();
  void SetActiveGravity(bool enabled);
};

}  // namespace rd

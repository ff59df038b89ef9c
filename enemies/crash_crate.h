#pragma once
// A crate that breaks when a body on `collisionLayer` enters its trigger volume: the whole
// crate's renderer and collider go off, the pieces appear and are blown apart from the
// point of the entering collider nearest the crate. It raises no signal.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"

namespace rd {

class BoxCollider;
class MeshRenderer;
class Rigidbody;
class SceneObject;

class CrashCrate : public Behaviour {
 public:
  Ref<MeshRenderer> wholeCrate;
  Ref<BoxCollider> boxCollider;
  Ref<SceneObject> fracturedCrate;
  // The crate's bodies, for the editor's tools; not used while playing.
  std::vector<Ref<Rigidbody>> rigidbodies;
  LayerMask collisionLayer = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("wholeCrate", &CrashCrate::wholeCrate);
    f.Field("boxCollider", &CrashCrate::boxCollider);
    f.Field("fracturedCrate", &CrashCrate::fracturedCrate);
    f.Field("rigidbodies", &CrashCrate::rigidbodies);
    f.Field("collisionLayer", &CrashCrate::collisionLayer);
    f.Op("Test", &CrashCrate::Test);
  }

  // Swaps the forms only.
  void Test();

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace rd

#pragma once
// Throws money stacks into the air around an enemy when it dies.

#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

class SceneObject;

class Loot : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("_moneyTemplate", &Loot::_moneyTemplate);
    f.Field(Within("_count", 0, 100), &Loot::_count);
    f.Field(Within("_lootDropRadius", 0, 100), &Loot::_lootDropRadius);
  }

  // _count stacks at the top level of the scene, each 1 above this object, offset at random
  // within ±_lootDropRadius on x and z, turned at random and thrown mostly upwards. Each
  // stack announces its value inside this call.
  void DropLoot();
  float LootDropRadius() const { return _lootDropRadius; }

 private:
  Ref<SceneObject> _moneyTemplate;
  int _count = 3;
  float _lootDropRadius = 1;
};

}  // namespace rd

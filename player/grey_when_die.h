#pragma once
// Greys a renderer when a Health dies (for targets that are not characters).

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/events/event.h"

namespace rd {

class Health;
class MeshRenderer;

class GreyWhenDie : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("_renderer", &GreyWhenDie::_renderer);
    f.Field("_health", &GreyWhenDie::_health);
    f.Field("_deadColor", &GreyWhenDie::_deadColor);
  }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void OnDied();

  Ref<MeshRenderer> _renderer;
  Ref<Health> _health;
  Color _deadColor{0.2f, 0.2f, 0.2f, 1};
  Connection dieConnection_;
};

}  // namespace rd

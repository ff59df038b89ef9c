#pragma once
// Marks what the dash player can dash at. A target with a Health on its object is marked
// dashed only by that Health's death; one without is marked when a dash at it ends. The mark
// is never cleared.

#include "platform/core/component.h"
#include "platform/events/event.h"

namespace rd {

class Health;

class DashTarget : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("_isDashed", &DashTarget::_isDashed);
  }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  bool IsDashed() const { return _isDashed; }
  // Changes the mark only on a target without a Health.
  void SetIsDashed(bool value);
  Health* health() const { return _health.get(); }

 private:
  Ref<Health> _health;
  bool _isDashed = false;
  Connection dieConnection_;
};

}  // namespace rd

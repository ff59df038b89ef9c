#pragma once
// Fixes the frame rate when it is created: the target frame rate, with vertical sync off.

#include <cstdint>

#include "platform/core/component.h"

namespace rd {

class SetTargetFPS : public Behaviour {
 public:
  int32_t _targetFPS = 200;

  template <class F>
  static void Describe(F& f) {
    f.Field("_targetFPS", &SetTargetFPS::_targetFPS);
  }

  void OnCreate() override;
};

}  // namespace rd

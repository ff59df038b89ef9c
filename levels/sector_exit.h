#pragma once
// Marks where the player leaves a sector; only its object's position is used.

#include "platform/core/component.h"

namespace rd {

class SectorExit : public Component {
 public:
  template <class F>
  static void Describe(F&) {}
};

}  // namespace rd

#pragma once
// Marks where the player enters a sector; only its object's position is used.

#include "platform/core/component.h"

namespace rd {

class SectorStartPoint : public Component {
 public:
  template <class F>
  static void Describe(F&) {}
};

}  // namespace rd

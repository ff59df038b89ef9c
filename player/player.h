#pragma once
// The player's fighter: the one Player in a scene, which the enemies' chase finds by type.

#include "player/character.h"

namespace rd {

class Player : public Character {
 public:
  template <class F>
  static void Describe(F& f) {
    Character::Describe(f);
  }
};

}  // namespace rd

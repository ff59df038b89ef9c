#pragma once
// An enemy's fighter: a Character hurt only by arms touching its puppet's muscles. Its death
// greys it and kills its puppet; the enemy's death for the game is its Health's (see
// EnemyProvider).

#include "player/character.h"

namespace rd {

class Enemy : public Character {
 public:
  template <class F>
  static void Describe(F& f) {
    Character::Describe(f);
  }
};

}  // namespace rd

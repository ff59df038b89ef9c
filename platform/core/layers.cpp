/*
 * Stores names in a fixed array indexed by layer number; lookups by name scan it from layer 0 up,
 * and masks are built from those lookups.
 */
#include "platform/core/layers.h"

namespace rd {

const LayerTable& LayerTable::Default() {
  static const LayerTable table = [] {
    LayerTable t;
    t.Set(0, "Default");
    t.Set(1, "Player");
    t.Set(2, "IgnoreRaycast");
    t.Set(3, "Enemy");
    t.Set(4, "EnemyRagdoll");
    t.Set(5, "PhysicPropsPieces");
    t.Set(6, "Obstacle");
    t.Set(7, "Ground");
    t.Set(8, "Props");
    t.Set(9, "Money");
    t.Set(10, "Trap");
    t.Set(11, "UI");
    return t;
  }();
  return table;
}

void LayerTable::Set(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) names_[static_cast<size_t>(layer)] = std::move(name);
}

std::optional<int> LayerTable::Find(std::string_view name) const {
  // Unset layers hold empty names, so an empty query would otherwise match the first of them, 12
  // in the default table.
  if (name.empty()) return std::nullopt;
  for (int i = 0; i < kCount; ++i)
    if (names_[static_cast<size_t>(i)] == name) return i;
  return std::nullopt;
}

LayerMask LayerTable::Mask(std::initializer_list<std::string_view> names) const {
  LayerMask m = 0;
  for (auto n : names)
    if (auto l = Find(n)) m |= MaskOf(*l);
  return m;
}

}  // namespace rd

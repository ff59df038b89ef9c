#pragma once
// The one table of named layers shared by scene objects and physics. Layer numbers are
// 0..31; a LayerMask has bit n set for layer n.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rd {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

class LayerTable {
 public:
  static constexpr int kCount = 32;
  // The game's table: every scene of the game uses it.
  static const LayerTable& Default();

  LayerTable() = default;
  void Set(int layer, std::string name);
  std::optional<int> Find(std::string_view name) const;
  const std::string& Name(int layer) const { return names_[static_cast<size_t>(layer)]; }
  // Mask of the named layers; unknown names are ignored here (loaders report them).
  LayerMask Mask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, kCount> names_;
};

inline constexpr LayerMask MaskOf(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
inline constexpr bool InMask(LayerMask mask, int layer) { return (mask & MaskOf(layer)) != 0; }

}  // namespace rd

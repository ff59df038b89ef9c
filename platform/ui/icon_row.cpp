/*
 * Works out how many icons a width holds, capped at count.
 */
#include "platform/ui/icon_row.h"

#include <algorithm>
#include <cmath>

namespace rd {

int32_t IconRow::Fitting(float width) const {
  if (count <= 0 || width < iconSize) return 0;
  // The last icon needs no gap after it: by default width 164 gives 174 / 58 = 3.
  const auto fit = static_cast<int32_t>(std::floor((width + spacing) / (iconSize + spacing)));
  return std::min(count, fit);
}

}  // namespace rd

#pragma once
// Small helpers shared by the level code.

#include <iterator>
#include <utility>

#include "platform/random/random.h"

namespace rd {

class Transform;

namespace ExtensionMethods {

// Shuffles an indexable list in place with the shared generator: for i from 0 to n - 2, swaps
// element i with element j drawn from i .. n - 1. Lists of 0 or 1 element draw nothing.
template <class List>
void Shuffle(List& list) {
  const int n = static_cast<int>(std::size(list));
  for (int i = 0; i + 1 < n; ++i) {
    const int j = Random::Shared().Range(i, n);
    using std::swap;
    swap(list[i], list[j]);
  }
}

// World position zero, local rotation identity, local scale one.
void ResetTransformation(Transform& transform);

}  // namespace ExtensionMethods
}  // namespace rd

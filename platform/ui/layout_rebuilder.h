#pragma once
// Requests to lay an element out again after its content changed (a counter's text grew).
// Rects here are computed on demand from the anchors, so there is nothing to rebuild yet:
// the requests are only counted, per element and in total, for the layout groups and the
// drawing that may come to need them.

#include <cstdint>

namespace rd {

class RectTransform;

class LayoutRebuilder {
 public:
  static void MarkForRebuild(RectTransform& rect);
  static uint64_t totalMarks();
};

}  // namespace rd

#include "platform/ui/layout_rebuilder.h"

#include "platform/ui/rect_transform.h"

namespace rd {

namespace {
uint64_t g_total_marks = 0;  // main thread only, like everything of the UI
}

void LayoutRebuilder::MarkForRebuild(RectTransform& rect) {
  ++rect.rebuild_marks_;
  ++g_total_marks;
}

uint64_t LayoutRebuilder::totalMarks() { return g_total_marks; }

}  // namespace rd

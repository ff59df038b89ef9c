#pragma once
// On an element with a RectTransform: lays the children of its object out inside the part of the screen the device leaves free
// (Input::safeArea: a phone's notch, rounded corners, home bar). The object itself keeps its
// own rect, so a panel's veil still covers the whole screen while its titles and buttons stay
// clear of the notch.

#include "platform/core/component.h"

namespace rd {

class SafeArea final : public Component {
 public:
  template <class F>
  static void Describe(F&) {}
};

}  // namespace rd

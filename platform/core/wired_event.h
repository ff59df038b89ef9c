#pragma once
// An editor-wired event: a list of calls to operations of other components, set in a
// scene (a button's click, a prop's destruction event). Each call names a component and
// one of the operations its type lists in Describe; the loader rejects unknown ones.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

struct WiredCall {
  Ref<Component> target;
  std::string op;
  template <class F>
  static void Describe(F& f) {
    f.Field("target", &WiredCall::target);
    f.Field("op", &WiredCall::op);
  }
};

struct WiredEvent {
  std::vector<WiredCall> calls;
  template <class F>
  static void Describe(F& f) {
    f.Field("calls", &WiredEvent::calls);
  }
  // Calls in list order; a call whose target is gone is skipped.
  void Invoke() const;
  bool Calls(std::string_view op) const;
};

}  // namespace rd

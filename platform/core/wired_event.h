#pragma once
// An editor-wired event: a list of calls to operations of other components, set in a
// scene (a button's click, a prop's destruction event). In a scene file a call is
//   {"target": "<object or component id>", "op": "StartGame"}
// and names an object (the call goes to its first component whose type lists the
// operation in Describe) or a component. The loader rejects a call whose target has no
// such operation, so a misspelt binding is a content error, not a dead button.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/json/codec.h"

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
  // Calls in list order; a call whose target is gone is skipped, and a call that throws
  // is logged and fails alone.
  void Invoke() const;
  bool Calls(std::string_view op) const;
};

// The first component of `o` whose registered type lists `op`; null if none.
Component* FindOperation(const SceneObject& o, std::string_view op);

}  // namespace rd

namespace rd::json {

template <>
struct Codec<WiredCall> {
  static void Write(const WiredCall& c, Document& out, WriteContext& ctx);
  static bool Read(const Document& in, WiredCall& out, ReadContext& ctx);
};

}  // namespace rd::json

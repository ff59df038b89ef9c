/*
 * Keeps the type entries and uses them to read, write and fire wired calls. Reading a call
 * resolves its target id to a component and checks that the component's type has the named
 * operation. Firing it later finds the type again and runs the operation by name, since a call
 * stores just a weak reference and that name.
 */
#include "platform/core/registry.h"

#include <algorithm>
#include <cassert>

#include "platform/core/guarded.h"
#include "platform/core/wired_event.h"

namespace rd {

bool TypeInfo::HasOp(std::string_view op) const {
  return std::find(ops.begin(), ops.end(), op) != ops.end();
}
bool TypeInfo::HasField(std::string_view f) const {
  return std::find(fields.begin(), fields.end(), f) != fields.end();
}

TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  // Registering twice (every test binary registers the game's types) keeps the first.
  if (auto it = by_name_.find(info->name); it != by_name_.end()) {
    assert(it->second->type == info->type && "two types registered under one name");
    // The new entry is discarded here, so callers must work on the returned reference, which is
    // the entry registered first.
    return *it->second;
  }
  TypeInfo* raw = info.get();
  // The maps hold plain pointers to entries owned by types_. Each entry has its own heap
  // allocation, so these pointers and the returned reference survive growth of the vector.
  by_name_[raw->name] = raw;
  by_type_[raw->type] = raw;
  types_.push_back(std::move(info));
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}
TypeInfo* TypeRegistry::FindMutable(std::string_view name) {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}
const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

void WiredEvent::Invoke() const {
  for (const WiredCall& call : calls) {
    Component* c = call.target.get();
    // The target was destroyed or never set: skip it and go on with the later calls.
    if (!c) continue;
    const Component& ref = *c;
    // typeid on a reference to a polymorphic object gives its most derived type, which is the key
    // Register stored.
    const TypeInfo* t = ref.type() ? ref.type() : TypeRegistry::Global().Find(std::type_index(typeid(ref)));
    // Guarding inside the loop lets the later calls run after one throws. A name the type lacks
    // does nothing, as the result of invoke is ignored.
    if (t && t->invoke) CallGuarded(*c, call.op.c_str(), [&] { t->invoke(*c, call.op); });
  }
}

Component* FindOperation(const SceneObject& o, std::string_view op) {
  for (const auto& c : o.components()) {
    const Component& ref = *c;
    const TypeInfo* t = ref.type() ? ref.type() : TypeRegistry::Global().Find(std::type_index(typeid(ref)));
    if (t && t->HasOp(op)) return c.get();
  }
  return nullptr;
}

bool WiredEvent::Calls(std::string_view op) const {
  return std::any_of(calls.begin(), calls.end(), [&](const WiredCall& c) { return c.op == op; });
}

}  // namespace rd

namespace rd::json {

void Codec<WiredCall>::Write(const WiredCall& c, Document& out, WriteContext& ctx) {
  out = Document::object();
  WriteValue(c.target, out["target"], ctx);
  out["op"] = c.op;
}

bool Codec<WiredCall>::Read(const Document& in, WiredCall& out, ReadContext& ctx) {
  if (!in.is_object()) return ctx.Fail("expected a call {\"target\": id, \"op\": name}, " + detail::Found(in));
  for (auto it = in.begin(); it != in.end(); ++it) {
    if (it.key() != "target" && it.key() != "op") {
      auto at = ctx.At(it.key());
      return ctx.Fail("unknown key of a call (keys: target, op)");
    }
  }
  auto op = in.find("op");
  auto target = in.find("target");
  if (op == in.end() || !op->is_string()) {
    auto at = ctx.At("op");
    return ctx.Fail("expected the name of an operation");
  }
  if (target == in.end() || !target->is_string()) {
    auto at = ctx.At("target");
    return ctx.Fail("expected the id of the object or component to call");
  }
  auto at = ctx.At("target");
  const std::string& id = target->get_ref<const std::string&>();
  const std::string& name = op->get_ref<const std::string&>();
  Object* found = ctx.resolver ? ctx.resolver->ResolveObject(id) : nullptr;
  Component* c = nullptr;
  if (auto* so = dynamic_cast<SceneObject*>(found)) {
    // If two components have the operation, the earlier in the object's list is taken; giving a
    // component's own id reaches the other.
    c = FindOperation(*so, name);
    if (!c) return ctx.Fail("object \"" + id + "\" has no component with an operation \"" + name + "\"");
  } else if (auto* comp = dynamic_cast<Component*>(found)) {
    const TypeInfo* t = comp->type();
    if (!t || !t->HasOp(name))
      return ctx.Fail("component \"" + id + "\" has no operation \"" + name + "\"");
    c = comp;
  } else {
    return ctx.Fail("no object or component with id \"" + id + "\"");
  }
  // Written only once every check has passed, so a failed read leaves out as it was.
  out.target = Ref<Component>(c);
  out.op = name;
  return true;
}

}  // namespace rd::json

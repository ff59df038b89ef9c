#include "platform/core/registry.h"

#include <algorithm>
#include <cassert>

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
    return *it->second;
  }
  TypeInfo* raw = info.get();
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
    if (!c) continue;
    const TypeInfo* t = c->type() ? c->type() : TypeRegistry::Global().Find(std::type_index(typeid(static_cast<const Component&>(*c))));
    if (t && t->invoke) t->invoke(*c, call.op);
  }
}

bool WiredEvent::Calls(std::string_view op) const {
  return std::any_of(calls.begin(), calls.end(), [&](const WiredCall& c) { return c.op == op; });
}

}  // namespace rd

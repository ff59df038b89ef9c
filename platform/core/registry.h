#pragma once
// Registry of the component and asset types that scene files may name. Each entry is made
// from the type's Describe: creation, field copy (instantiation), reference remapping and
// calls by operation name. The scene loader adds its field reader to the same entry.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/object.h"
#include "platform/json/json.h"

namespace rd {

class Component;

using RemapFn = std::function<Object*(Object*)>;

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  bool isComponent = true;
  std::unique_ptr<Object> (*create)() = nullptr;
  void (*copy)(const Object& src, Object& dst) = nullptr;
  void (*remap)(Object& o, const RemapFn& fn) = nullptr;
  bool (*invoke)(Object& o, std::string_view op) = nullptr;
  std::vector<std::string> fields;
  std::vector<std::string> ops;
  std::vector<FieldName> ranges;  // the fields that declare a range, in declaration order
  // Reads the fields of one object from the "fields" object of its scene or asset entry.
  using Reader = bool (*)(Object& o, const json::Document& fields, json::ReadContext& ctx);
  Reader reader = nullptr;
  // Writes the described fields of one object, references as ids through the context's
  // namer (null without one): what a debugger or a scene dump shows of it.
  using Writer = json::Document (*)(const Object& o, json::WriteContext& ctx);
  Writer writer = nullptr;

  bool HasOp(std::string_view op) const;
  bool HasField(std::string_view f) const;
};

namespace detail {

template <class M>
void RemapValue(M& m, const RemapFn& fn);

template <class T>
struct RemapVisitor {
  T& obj;
  const RemapFn& fn;
  template <class C, class M>
  void Field(const char*, M C::*p) {
    RemapValue(obj.*p, fn);
  }
  template <class C>
  void Op(const char*, void (C::*)()) {}
};

template <class>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {};
template <class>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};

template <class M>
void RemapValue(M& m, const RemapFn& fn) {
  if constexpr (IsRef<M>::value) {
    if (auto* p = m.get()) {
      if (Object* n = fn(p)) {
        using U = std::remove_pointer_t<decltype(m.get())>;
        m = Ref<U>(dynamic_cast<U*>(n));
      }
    }
  } else if constexpr (IsVector<M>::value) {
    for (auto& e : m) RemapValue(e, fn);
  } else if constexpr (Described<M>) {
    RemapVisitor<M> v{m, fn};
    M::Describe(v);
  }
}

template <class T>
struct CopyVisitor {
  const T& src;
  T& dst;
  template <class C, class M>
  void Field(const char*, M C::*p) {
    dst.*p = src.*p;
  }
  template <class C>
  void Op(const char*, void (C::*)()) {}
};

template <class T>
struct InvokeVisitor {
  T& obj;
  std::string_view op;
  bool done = false;
  template <class C, class M>
  void Field(const char*, M C::*) {}
  template <class C>
  void Op(const char* n, void (C::*m)()) {
    if (!done && op == n) {
      (static_cast<C&>(obj).*m)();
      done = true;
    }
  }
};

struct NameVisitor {
  TypeInfo& info;
  template <class C, class M>
  void Field(const FieldName& n, M C::*) {
    info.fields.emplace_back(n.name);
    if (n.ranged()) info.ranges.push_back(n);
  }
  template <class C>
  void Op(const char* n, void (C::*)()) {
    info.ops.emplace_back(n);
  }
};

}  // namespace detail

class TypeRegistry {
 public:
  // Types are facts of the program, so one registry serves every world.
  static TypeRegistry& Global();

  template <class T>
  TypeInfo& Register(std::string name) {
    static_assert(Described<T>, "a registered type needs a static Describe");
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = std::type_index(typeid(T));
    info->isComponent = std::is_base_of_v<Component, T>;
    info->create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
    info->copy = [](const Object& s, Object& d) {
      detail::CopyVisitor<T> v{static_cast<const T&>(s), static_cast<T&>(d)};
      T::Describe(v);
    };
    info->remap = [](Object& o, const RemapFn& fn) {
      detail::RemapVisitor<T> v{static_cast<T&>(o), fn};
      T::Describe(v);
    };
    info->invoke = [](Object& o, std::string_view op) {
      detail::InvokeVisitor<T> v{static_cast<T&>(o), op};
      T::Describe(v);
      return v.done;
    };
    info->reader = [](Object& o, const json::Document& fields, json::ReadContext& ctx) {
      return static_cast<bool>(json::FromJson(fields, static_cast<T&>(o), ctx));
    };
    info->writer = [](const Object& o, json::WriteContext& ctx) { return json::ToJson(static_cast<const T&>(o), ctx); };
    detail::NameVisitor names{*info};
    T::Describe(names);
    return Add(std::move(info));
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  std::vector<const TypeInfo*> All() const;

 private:
  TypeInfo& Add(std::unique_ptr<TypeInfo> info);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> by_name_;
  std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

// The registered type of `c`: the one it was attached with, else the one its C++ type has
// now (registered after it was attached); null when it has none.
const TypeInfo* TypeOf(const Component& c);

}  // namespace rd

#pragma once
// How each C++ value type maps to JSON. Codec<T> is the customisation point: specialise it
// (fully, or partially with a constraint or the second parameter for SFINAE) to teach the
// coding a new type; the scene loader does so for its own handles.
//
//   template <> struct rd::json::Codec<Color> {
//     static void Write(const Color&, Document& out, WriteContext&);
//     // Returns false exactly when it has called ctx.Fail; `out` may then be partly written.
//     static bool Read(const Document& in, Color& out, ReadContext& ctx);
//   };
//
// Built in: bool, integers (range-checked; an integral-valued number like 2.0 is accepted, 1.5
// is not), float and double, std::string, enums (as integers; only the enum's declared values,
// see enum_values.h), std::vector, glm vectors and quaternions (arrays; a quaternion is
// [x, y, z, w]), rd::Ref (an id resolved by the context)
// and every Described record (an object, keys in declaration order). A non-finite float has no
// JSON form: it is written as null, which then reads back as a fault, never as a number.

#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/json/context.h"
#include "platform/json/describe.h"
#include "platform/json/enum_values.h"

namespace rd::json {

using Document = nlohmann::ordered_json;

template <class T, class = void>
struct Codec;  // no coding for T: specialise Codec<T>

// Optional names for an enum, declared next to the enum (before any use of the coding):
//   template <> struct rd::json::EnumNames<Kind> {
//     static constexpr std::array<std::pair<Kind, std::string_view>, 2> values{
//         {{Kind::Idle, "Idle"}, {Kind::Run, "Run"}}};
//   };
// Reading then accepts the name or the integer; writing always writes the integer, which is
// what save files keep.
template <class E>
struct EnumNames;

template <class T>
bool ReadValue(const Document& in, T& out, ReadContext& ctx) {
  return Codec<T>::Read(in, out, ctx);
}

template <class T>
void WriteValue(const T& value, Document& out, WriteContext& ctx) {
  Codec<T>::Write(value, out, ctx);
}

namespace detail {

// "got string", "got 1.5", "got null": what a fault message says was found.
std::string Found(const Document& j);
// Readable C++ type name, for messages about references and unknown fields.
std::string TypeName(const std::type_info& type);
// The double whose shortest text is the float's shortest text, so 0.1f is written as 0.1 and
// reads back as the same float.
double FloatToNumber(float value);
bool ReadFloat(const Document& in, float& out, ReadContext& ctx);
bool ReadDouble(const Document& in, double& out, ReadContext& ctx);
bool ReadString(const Document& in, std::string& out, ReadContext& ctx);
bool ReadBool(const Document& in, bool& out, ReadContext& ctx);
bool FailUnknownField(ReadContext& ctx, std::string_view key, const std::type_info& record,
                      const std::vector<std::string_view>& fields);
bool FailUnknownEnumName(ReadContext& ctx, std::string_view name, std::string_view expected,
                         const std::string_view* names, std::size_t count);
bool FailReference(ReadContext& ctx, std::string_view id, const std::type_info& expected,
                   const Object* found);

template <class I>
std::string IntegerName() {
  constexpr int bits = std::numeric_limits<I>::digits + (std::is_signed_v<I> ? 1 : 0);
  std::string name = std::is_signed_v<I> ? (bits == 8 ? "an " : "a ") : "an unsigned ";
  return name + std::to_string(bits) + "-bit integer";
}

template <class I>
bool ReadInteger(const Document& in, I& out, ReadContext& ctx, std::string_view expected) {
  using L = std::numeric_limits<I>;
  if (in.is_number_unsigned()) {
    const auto v = in.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(L::max())) {
      out = static_cast<I>(v);
      return true;
    }
  } else if (in.is_number_integer()) {
    const auto v = in.get<std::int64_t>();
    if (v >= static_cast<std::int64_t>(L::min()) &&
        (v < 0 || static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(L::max()))) {
      out = static_cast<I>(v);
      return true;
    }
  } else if (in.is_number_float()) {
    // Exact bounds: [-2^digits, 2^digits) for signed, [0, 2^digits) for unsigned.
    const double v = in.get<double>();
    const double limit = std::ldexp(1.0, L::digits);
    const double low = std::is_signed_v<I> ? -limit : 0.0;
    if (std::trunc(v) == v && v >= low && v < limit) {
      out = static_cast<I>(v);
      return true;
    }
  }
  return ctx.Fail("expected " + std::string(expected) + ", " + Found(in));
}

// "must be within [0.01, 10000], got 0": a value the field's declared range refuses.
bool FailRange(const Document& in, const FieldName& field, ReadContext& ctx);

// A range's end as a field of type T holds it: 0.01 as a float lies a little below 0.01, and
// the end a declaration names must itself pass.
template <class T>
double RangeEnd(double end) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::fabs(end) <= static_cast<double>(std::numeric_limits<T>::max()))
      return static_cast<double>(static_cast<T>(end));
  }
  return end;
}

template <class T>
bool InRange(T value, const FieldName& field) {
  const auto v = static_cast<double>(value);
  return v >= RangeEnd<T>(field.min) && v <= RangeEnd<T>(field.max);
}

template <class>
inline constexpr bool kIsGlmVec = false;
template <glm::length_t L, class T, glm::qualifier Q>
inline constexpr bool kIsGlmVec<glm::vec<L, T, Q>> = true;

// `in` is the document `value` was just read from.
template <class M>
bool CheckRange(const Document& in, const M& value, const FieldName& field, ReadContext& ctx) {
  if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
    return InRange(value, field) || FailRange(in, field, ctx);
  } else if constexpr (kIsGlmVec<M>) {
    for (glm::length_t i = 0; i < M::length(); ++i) {
      if (InRange(value[i], field)) continue;
      auto scope = ctx.At(static_cast<std::size_t>(i));
      return FailRange(in[static_cast<std::size_t>(i)], field, ctx);
    }
    return true;
  } else {
    assert(false && "a field's range applies to a number or a vector of numbers");
    return true;
  }
}

template <class E, class = void>
inline constexpr bool kHasEnumNames = false;
template <class E>
inline constexpr bool kHasEnumNames<E, std::void_t<decltype(EnumNames<E>::values)>> = true;

// A name that maps to an undeclared value would let a file through that its number cannot.
template <class E>
constexpr bool NamesAreDeclared() {
  for (const auto& entry : EnumNames<E>::values)
    if (!IsDeclaredValue<E>(static_cast<std::underlying_type_t<E>>(entry.first))) return false;
  return true;
}

template <class Record>
struct ObjectWriter {
  const Record& record;
  Document& out;
  WriteContext& ctx;
  template <class C, class M>
  void Field(std::string_view name, M C::*member) {
    WriteValue(record.*member, out[std::string(name)], ctx);
  }
  template <class C>
  void Op(std::string_view, void (C::*)()) {}
};

template <class Record>
struct ObjectReader {
  const Document& in;
  Record& record;
  ReadContext& ctx;
  bool ok = true;
  template <class C, class M>
  void Field(const FieldName& field, M C::*member) {
    if (!ok) return;
    const std::string_view name = field;
    const auto it = in.find(name);
    if (it == in.end()) return;  // missing keys keep the record's current value
    auto scope = ctx.At(name);
    ok = ReadValue(*it, record.*member, ctx);
    if (ok && field.ranged()) ok = CheckRange(*it, record.*member, field, ctx);
  }
  template <class C>
  void Op(std::string_view, void (C::*)()) {}
};

struct FieldNames {
  std::vector<std::string_view> names;
  template <class C, class M>
  void Field(std::string_view name, M C::*) {
    names.push_back(name);
  }
  template <class C>
  void Op(std::string_view, void (C::*)()) {}
};

}  // namespace detail

template <>
struct Codec<bool> {
  static void Write(bool v, Document& out, WriteContext&) { out = v; }
  static bool Read(const Document& in, bool& out, ReadContext& ctx) {
    return detail::ReadBool(in, out, ctx);
  }
};

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct Codec<I> {
  static void Write(I v, Document& out, WriteContext&) { out = v; }
  static bool Read(const Document& in, I& out, ReadContext& ctx) {
    return detail::ReadInteger(in, out, ctx, detail::IntegerName<I>());
  }
};

template <>
struct Codec<float> {
  static void Write(float v, Document& out, WriteContext&) { out = detail::FloatToNumber(v); }
  static bool Read(const Document& in, float& out, ReadContext& ctx) {
    return detail::ReadFloat(in, out, ctx);
  }
};

template <>
struct Codec<double> {
  static void Write(double v, Document& out, WriteContext&) { out = v; }
  static bool Read(const Document& in, double& out, ReadContext& ctx) {
    return detail::ReadDouble(in, out, ctx);
  }
};

template <>
struct Codec<std::string> {
  static void Write(const std::string& v, Document& out, WriteContext&) { out = v; }
  static bool Read(const Document& in, std::string& out, ReadContext& ctx) {
    return detail::ReadString(in, out, ctx);
  }
};

template <class E>
  requires std::is_enum_v<E>
struct Codec<E> {
  using U = std::underlying_type_t<E>;
  static void Write(E v, Document& out, WriteContext&) { out = static_cast<U>(v); }
  static bool Read(const Document& in, E& out, ReadContext& ctx) {
    if constexpr (detail::kHasEnumNames<E>) {
      static_assert(detail::NamesAreDeclared<E>(), "EnumNames lists a value that is no enumerator (or lies outside the probed window)");
      if (in.is_string()) {
        const auto& name = in.get_ref<const std::string&>();
        constexpr auto& values = EnumNames<E>::values;
        for (const auto& [value, n] : values) {
          if (n == name) {
            out = value;
            return true;
          }
        }
        std::array<std::string_view, values.size()> names{};
        for (std::size_t i = 0; i < values.size(); ++i) names[i] = values[i].second;
        return detail::FailUnknownEnumName(ctx, name, detail::IntegerName<U>(), names.data(),
                                           names.size());
      }
    }
    U raw{};
    if (!detail::ReadInteger(in, raw, ctx, detail::IntegerName<U>())) return false;
    // Code switches over an enum's enumerators only; any other number would reach it as a
    // value no case handles.
    if (!detail::IsDeclaredValue<E>(raw)) return FailUndeclared(in, ctx);
    out = static_cast<E>(raw);
    return true;
  }

 private:
  static bool FailUndeclared(const Document& in, ReadContext& ctx) {
    using W = detail::EnumWindow<E>;
    std::string declared;
    for (std::size_t i = 0; i < W::size; ++i) {
      if (!detail::kDeclared<E>[i]) continue;
      const auto value = static_cast<U>(W::low + static_cast<std::int64_t>(i));
      if (!declared.empty()) declared += ", ";
      declared += std::to_string(static_cast<std::int64_t>(value));
      if constexpr (detail::kHasEnumNames<E>) {
        for (const auto& [v, n] : EnumNames<E>::values)
          if (v == static_cast<E>(value)) {
            declared += " (" + std::string(n) + ")";
            break;
          }
      }
    }
    return ctx.Fail("expected one of the values of " + detail::TypeName(typeid(E)) + ": " + declared + "; " +
                    detail::Found(in));
  }
};

template <class T, class A>
struct Codec<std::vector<T, A>> {
  static void Write(const std::vector<T, A>& v, Document& out, WriteContext& ctx) {
    out = Document::array();
    for (const auto& e : v) {
      Document& slot = out.emplace_back();
      WriteValue(static_cast<const T&>(e), slot, ctx);
    }
  }
  // The document's array replaces the whole list; each element starts from a default T.
  static bool Read(const Document& in, std::vector<T, A>& out, ReadContext& ctx) {
    if (!in.is_array()) return ctx.Fail("expected an array, " + detail::Found(in));
    std::vector<T, A> items;
    items.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      auto scope = ctx.At(i);
      T item{};
      if (!ReadValue(in[i], item, ctx)) return false;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
  }
};

namespace detail {
template <class T, std::size_t N>
bool ReadNumberArray(const Document& in, T* values, ReadContext& ctx) {
  if (!in.is_array() || in.size() != N) {
    const std::string expected = "expected an array of " + std::to_string(N) + " numbers, ";
    if (in.is_array()) {
      return ctx.Fail(expected + "got an array of " + std::to_string(in.size()));
    }
    return ctx.Fail(expected + Found(in));
  }
  for (std::size_t i = 0; i < N; ++i) {
    auto scope = ctx.At(i);
    if (!ReadValue(in[i], values[i], ctx)) return false;
  }
  return true;
}

template <class T>
void WriteNumberArray(const T* values, std::size_t n, Document& out, WriteContext& ctx) {
  out = Document::array();
  for (std::size_t i = 0; i < n; ++i) WriteValue(values[i], out.emplace_back(), ctx);
}
}  // namespace detail

template <glm::length_t L, class T, glm::qualifier Q>
struct Codec<glm::vec<L, T, Q>> {
  using V = glm::vec<L, T, Q>;
  static void Write(const V& v, Document& out, WriteContext& ctx) {
    std::array<T, L> values{};
    for (glm::length_t i = 0; i < L; ++i) values[i] = v[i];
    detail::WriteNumberArray(values.data(), L, out, ctx);
  }
  static bool Read(const Document& in, V& out, ReadContext& ctx) {
    std::array<T, L> values{};
    if (!detail::ReadNumberArray<T, L>(in, values.data(), ctx)) return false;
    for (glm::length_t i = 0; i < L; ++i) out[i] = values[i];
    return true;
  }
};

template <class T, glm::qualifier Q>
struct Codec<glm::qua<T, Q>> {
  using Quat = glm::qua<T, Q>;
  static void Write(const Quat& q, Document& out, WriteContext& ctx) {
    const std::array<T, 4> values{q.x, q.y, q.z, q.w};
    detail::WriteNumberArray(values.data(), 4, out, ctx);
  }
  static bool Read(const Document& in, Quat& out, ReadContext& ctx) {
    std::array<T, 4> v{};
    if (!detail::ReadNumberArray<T, 4>(in, v.data(), ctx)) return false;
    out = Quat(v[3], v[0], v[1], v[2]);  // glm's constructor takes w first
    return true;
  }
};

// A colour is [r, g, b, a], each 0..1; [r, g, b] means opaque.
template <>
struct Codec<Color> {
  static void Write(const Color& c, Document& out, WriteContext&) { out = Document::array({c.r, c.g, c.b, c.a}); }
  static bool Read(const Document& in, Color& out, ReadContext& ctx) {
    if (!in.is_array() || (in.size() != 3 && in.size() != 4))
      return ctx.Fail("expected a colour [r, g, b] or [r, g, b, a], " + detail::Found(in));
    float v[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < in.size(); ++i) {
      auto at = ctx.At(i);
      if (!detail::ReadFloat(in[i], v[i], ctx)) return false;
    }
    out = Color{v[0], v[1], v[2], v[3]};
    return true;
  }
};

// A reference is the referenced object's id, or null for an empty reference.
template <class T>
struct Codec<Ref<T>> {
  static void Write(const Ref<T>& ref, Document& out, WriteContext& ctx) {
    out = nullptr;
    if (ctx.namer && ref) {
      std::string id = ctx.namer->IdOf(*ref.get());
      if (!id.empty()) out = std::move(id);
    }
  }
  static bool Read(const Document& in, Ref<T>& out, ReadContext& ctx) {
    if (in.is_null()) {
      out.reset();
      return true;
    }
    if (!in.is_string()) return ctx.Fail("expected an object id or null, " + detail::Found(in));
    const auto& id = in.get_ref<const std::string&>();
    Object* found = ctx.resolver ? ctx.resolver->ResolveObject(id) : nullptr;
    T* typed = dynamic_cast<T*>(found);
    // An object's id also names its transform and its components: the field's type picks.
    if constexpr (std::is_base_of_v<Component, T>) {
      if (!typed)
        if (auto* so = dynamic_cast<SceneObject*>(found)) typed = so->GetComponent<T>();
    }
    if (!typed) return detail::FailReference(ctx, id, typeid(T), found);
    out = Ref<T>(typed);
    return true;
  }
};

template <Described T>
struct Codec<T> {
  static void Write(const T& record, Document& out, WriteContext& ctx) {
    out = Document::object();
    detail::ObjectWriter<T> writer{record, out, ctx};
    T::Describe(writer);
  }
  static bool Read(const Document& in, T& record, ReadContext& ctx) {
    if (!in.is_object()) return ctx.Fail("expected an object, " + detail::Found(in));
    if (ctx.options.unknown_keys_are_errors) {
      detail::FieldNames fields;
      T::Describe(fields);
      for (auto it = in.begin(); it != in.end(); ++it) {
        bool known = false;
        for (std::string_view f : fields.names) known = known || f == it.key();
        if (!known) return detail::FailUnknownField(ctx, it.key(), typeid(T), fields.names);
      }
    }
    detail::ObjectReader<T> reader{in, record, ctx};
    T::Describe(reader);
    return reader.ok;
  }
};

}  // namespace rd::json

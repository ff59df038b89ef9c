#pragma once
// The one description of a record's or component's fields and callable operations:
//
//   template <class F> static void Describe(F& f) {
//     Base::Describe(f);                       // a derived type lists its base first
//     f.Field("_saveData", &GameBehaviour::_saveData);
//     f.Op("StartGame", &GameBehaviour::StartGame);   // void() operations callable by name
//   }
//
// Loading, saving, instantiation copies, reference remapping, wired calls and delayed
// calls by name all visit this description, so a field is declared exactly once.
//
// A number a file may set to nonsense (a count that exhausts memory, a speed of 0) declares
// the values that make sense in place of its name:
//
//     f.Field(Within("_dashSpeed", 0.01, 10000), &DashBehaviour::_dashSpeed);
//
// (AtLeast(name, lo) leaves the top open.)
// The range is part of the name, so a visitor that takes the name as `const char*` or
// `std::string_view` compiles unchanged and never sees it; the scene loader checks it, and a
// tool reads it from the type registry. A vector field's range holds for each component.

#include <concepts>
#include <limits>
#include <string_view>
#include <type_traits>

namespace rd {

// A field's name and, optionally, the closed interval its value must lie in.
struct FieldName {
  const char* name;
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();

  constexpr FieldName(const char* n) : name(n) {}  // NOLINT: a plain name has no range
  constexpr FieldName(const char* n, double lo, double hi) : name(n), min(lo), max(hi) {}

  constexpr bool ranged() const {
    return min != -std::numeric_limits<double>::infinity() || max != std::numeric_limits<double>::infinity();
  }
  constexpr operator const char*() const { return name; }  // NOLINT: visitors that ignore ranges
  constexpr operator std::string_view() const { return name; }  // NOLINT
};

// consteval: a range whose ends are crossed or not numbers fails the build.
consteval FieldName Within(const char* name, double lo, double hi) {
  if (!(lo <= hi)) throw "a field's range needs min <= max";
  return FieldName(name, lo, hi);
}
consteval FieldName AtLeast(const char* name, double lo) {
  if (!(lo == lo)) throw "a field's range needs a number";
  return FieldName(name, lo, std::numeric_limits<double>::infinity());
}

struct DescribeProbe {
  template <class C, class M>
  void Field(const char*, M C::*) {}
  template <class C>
  void Op(const char*, void (C::*)()) {}
};

template <class T>
concept Described = requires(DescribeProbe& p) { T::Describe(p); };

namespace detail {
template <class T, class Fn>
struct FieldVisitor {
  T& obj;
  Fn& fn;
  template <class C, class M>
  void Field(const char* name, M C::*p) {
    fn(name, obj.*p);
  }
  template <class C>
  void Op(const char*, void (C::*)()) {}
};
}  // namespace detail

// Visits only the fields: fn(name, member) for each, in declaration order.
template <class T, class Fn>
void ForEachField(T& obj, Fn&& fn) {
  detail::FieldVisitor<T, std::remove_reference_t<Fn>> v{obj, fn};
  std::remove_const_t<T>::Describe(v);
}

}  // namespace rd

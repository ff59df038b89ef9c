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

#include <concepts>
#include <string_view>
#include <type_traits>

namespace rd {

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

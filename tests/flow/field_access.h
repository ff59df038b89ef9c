#pragma once
// Sets a described field of a component from a test, private ones included, through the same
// description that scene files use (the fields a scene would set).

#include <gtest/gtest.h>

#include <string_view>
#include <type_traits>

#include "platform/core/describe.h"

namespace rd::test {

template <class T, class V>
void SetField(T& object, std::string_view name, const V& value) {
  bool set = false;
  ForEachField(object, [&](const char* field, auto& member) {
    using Member = std::remove_reference_t<decltype(member)>;
    if constexpr (std::is_assignable_v<Member&, const V&>) {
      if (name == field) {
        member = value;
        set = true;
      }
    }
  });
  ASSERT_TRUE(set) << "no field " << name << " of a matching type";
}

}  // namespace rd::test

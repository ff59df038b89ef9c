#pragma once
// Scene references a component cannot work without. An empty one is a fault of the scene
// data, not of the program: it fails the one operation that needs it, by an exception that
// names the component, its object and the field. Inside a task the failure reaches the error
// log through the task; outside one the caller catches it and logs it.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rd {

struct MissingReference : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "LevelLoader on 'Main/Loader': _saveData is not set"
std::string MissingReferenceMessage(const Component& owner, std::string_view field);

template <class T>
T& RequireReference(const Ref<T>& ref, const Component& owner, std::string_view field) {
  if (T* p = ref.get()) return *p;
  throw MissingReference(MissingReferenceMessage(owner, field));
}

// For plain objects that hold references handed on by a component: "Win: _saveData is not set".
template <class T>
T& RequireReference(const Ref<T>& ref, std::string_view owner, std::string_view field) {
  if (T* p = ref.get()) return *p;
  throw MissingReference(std::string(owner) + ": " + std::string(field) + " is not set");
}

}  // namespace rd

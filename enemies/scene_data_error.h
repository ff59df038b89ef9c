#pragma once
// Values of a component that its scene set and that cannot work (a zero speed that would
// divide a distance by zero). Such a fault of the data is logged once per component and
// problem, naming the component's type and its object's path, and the component goes on
// without the feature the value drives.

#include <cstdint>
#include <string>
#include <string_view>

namespace rd {

class Component;
class SceneObject;

// "Root/Child/Leaf": the object's name below its parents' names.
std::string ObjectPath(const SceneObject& object);

class SceneDataErrors {
 public:
  // Logs "<Type> on '<path>': <problem>" the first time `which` (0..31) is reported.
  void Report(const Component& owner, unsigned which, std::string_view problem);
  bool Reported(unsigned which) const { return (reported_ >> which) & 1u; }

 private:
  uint32_t reported_ = 0;
};

}  // namespace rd

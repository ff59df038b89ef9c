#pragma once
// The owner of the states, as the states see it: it switches to a state found by class and
// records which kind of state is starting.

#include <type_traits>

#include "flow/base_state.h"
#include "platform/tasks/task.h"

namespace rd {

class IStateSwitcher {
 public:
  virtual ~IStateSwitcher() = default;

  // Switches to the first of the owner's states that is a T (or derived from T): stops the
  // current state, then starts that one. Completes when the switch has finished. T names
  // itself for the log through a static kClassName.
  template <class T>
  Task<void> SwitchState() {
    static_assert(std::is_base_of_v<BaseState, T>, "a switch goes to a state class");
    return SwitchStateTo(StateClass{T::kClassName, &IsA<T>});
  }

  // Records the number (a GameStates value) of the kind of state that is starting.
  virtual void SetState(int stateIndex) = 0;

 protected:
  struct StateClass {
    const char* name;
    bool (*matches)(const BaseState&);
  };
  virtual Task<void> SwitchStateTo(StateClass target) = 0;

 private:
  template <class T>
  static bool IsA(const BaseState& state) {
    return dynamic_cast<const T*>(&state) != nullptr;
  }
};

}  // namespace rd

#pragma once
// A state of an asynchronous state machine: a plain object that its owner starts and stops.
// Start and Stop always come in pairs: a state is stopped only while it is current.

#include "platform/tasks/task.h"

namespace rd {

class IStateSwitcher;

class BaseState {
 public:
  explicit BaseState(IStateSwitcher* stateSwitcher) : _stateSwitcher(stateSwitcher) {}
  virtual ~BaseState() = default;
  BaseState(const BaseState&) = delete;
  BaseState& operator=(const BaseState&) = delete;

  // Completes when the state has started.
  virtual Task<void> Start() = 0;
  // Completes when the state has ended.
  virtual Task<void> Stop() = 0;

 protected:
  IStateSwitcher* const _stateSwitcher;  // the owner; outlives its states
};

}  // namespace rd

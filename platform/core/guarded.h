#pragma once
// A component that throws from one of its moments (a frame callback, a physics callback, an
// event handler the engine raises) fails that call only: the error goes to the error log
// with the component and the moment, and the frame goes on.

#include <exception>

#include "platform/core/object.h"
#include "platform/log/log.h"

namespace rd {

template <class F>
void CallGuarded(const Object& who, const char* moment, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log::Errorf("{} of {}: {}", moment, who.name(), e.what());
  } catch (...) {
    log::Errorf("{} of {}: unknown error", moment, who.name());
  }
}

}  // namespace rd

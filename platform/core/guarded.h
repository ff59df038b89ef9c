#pragma once
// A component that throws from one of its moments (a frame callback, a physics callback, an
// event handler the engine raises) fails that call only: the error goes to the error log
// with the component and the moment, and the frame goes on. Anything thrown counts, not
// only std::exception.

#include <exception>
#include <string_view>

#include "platform/core/object.h"
#include "platform/log/log.h"

namespace rd {

namespace detail {
// Logs the exception being handled as "<place>: <what>" (place as "moment of name").
void LogFailure(std::string_view moment, std::string_view who);
}  // namespace detail

// Runs `f`; a failure is logged as "<moment> of <who>: <what>".
template <class F>
void CallGuarded(const Object& who, const char* moment, F&& f) {
  try {
    f();
  } catch (...) {
    detail::LogFailure(moment, who.name());
  }
}

// The same for engine code that is no object (a service); logged as "<place>: <what>".
template <class F>
void CallGuarded(std::string_view place, F&& f) {
  try {
    f();
  } catch (...) {
    detail::LogFailure(place, {});
  }
}

// Raises `event` with each handler guarded as above: one failing handler fails alone.
template <class E, class... A>
void RaiseGuarded(const Object& who, const char* moment, E& event, A&&... args) {
  event.RaiseGuarded([&](auto&& call) { CallGuarded(who, moment, call); }, std::forward<A>(args)...);
}
template <class E, class... A>
void RaiseGuarded(std::string_view place, E& event, A&&... args) {
  event.RaiseGuarded([&](auto&& call) { CallGuarded(place, call); }, std::forward<A>(args)...);
}

}  // namespace rd

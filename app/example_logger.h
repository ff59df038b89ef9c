#pragma once
// Writes a line when it starts and when the game quits: the example scenes use it to show
// that a headless run went through its lifecycle.

#include <string>

#include "platform/core/component.h"

namespace rd::app {

class ExampleLogger : public Behaviour {
 public:
  std::string startMessage;
  std::string quitMessage;
  template <class F>
  static void Describe(F& f) {
    f.Field("startMessage", &ExampleLogger::startMessage);
    f.Field("quitMessage", &ExampleLogger::quitMessage);
  }
  void OnFirstFrame() override;
  void OnQuit() override;
};

}  // namespace rd::app

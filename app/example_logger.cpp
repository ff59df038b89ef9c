/*
 * Logs each message from its own lifecycle callback; an empty one logs nothing.
 */
#include "app/example_logger.h"

#include "platform/log/log.h"

namespace rd::app {

void ExampleLogger::OnFirstFrame() {
  if (!startMessage.empty()) log::Info(startMessage);
}

void ExampleLogger::OnQuit() {
  if (!quitMessage.empty()) log::Info(quitMessage);
}

}  // namespace rd::app

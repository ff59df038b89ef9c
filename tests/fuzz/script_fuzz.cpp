// The input is a --script file: parsed, then run to its end against a target that records
// nothing, with time jumping past every wait.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script.h"

namespace {
struct NullTarget : rd::app::ScriptTarget {
  void Tap(float, float) override {}
  void Hold(float, float) override {}
  void Release() override {}
  void Key(const std::string&) override {}
  bool Press(const std::string& name) override { return name.size() % 2 == 0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rd::app::Script script;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (rd::app::ParseScript("fuzz.txt", text, script)) return 0;
  const std::size_t steps = script.commands.size() + 2;
  rd::app::ScriptRunner runner(std::move(script));
  NullTarget target;
  double now = 0;
  for (std::size_t i = 0; i < steps; ++i, now += 1e7)
    if (runner.Advance(now, target) != rd::app::ScriptRunner::State::Running) break;
  return 0;
}

#pragma once
// Input scripts for headless runs and bots: one command a line, '#' starts a comment.
//   wait SECONDS        let SECONDS of real (simulated) time pass
//   tap [X Y]           press and release the primary pointer at a normalised screen
//                       point (0..1 each, origin bottom-left; default the centre)
//   press NAME          click the active button bound to operation NAME, or named NAME
//   hold X Y / release  press the pointer and keep it down; let it go
//   key NAME            press and release a key
//   screenshot FILE     write the next drawn frame as a PNG (a run with a window)
//   quit                end the run (quit moments run)
// After the last line the run quits normally.

#include <optional>
#include <string>
#include <vector>

namespace rd::app {

struct ScriptCommand {
  enum class Kind { Wait, Tap, Press, Hold, Release, Key, Screenshot, Quit };
  Kind kind;
  float seconds = 0;
  float x = 0.5f, y = 0.5f;
  std::string name;
  int line = 0;
};

struct Script {
  std::string file;
  std::vector<ScriptCommand> commands;
};

// Fills `out` or returns an error "FILE:LINE: what is wrong".
std::optional<std::string> ParseScript(const std::string& file, const std::string& text, Script& out);

// What a script acts on; the launcher binds it to the input and UI services.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  virtual void Tap(float x, float y) = 0;
  virtual void Hold(float x, float y) = 0;
  virtual void Release() = 0;
  virtual void Key(const std::string& name) = 0;
  // False when no active button matches.
  virtual bool Press(const std::string& name) = 0;
  // Headless targets have no picture to take.
  virtual void Screenshot(const std::string& /*file*/) {}
};

// Runs a script across frames: call Advance before every frame with the real time.
class ScriptRunner {
 public:
  explicit ScriptRunner(Script script) : script_(std::move(script)) {}
  enum class State { Running, Finished, Failed };
  // Executes every command due at `realTime`; stops at a wait that has not elapsed.
  State Advance(double realTime, ScriptTarget& target);
  const std::string& error() const { return error_; }

 private:
  Script script_;
  size_t next_ = 0;
  double wait_until_ = -1;
  std::string error_;
};

}  // namespace rd::app

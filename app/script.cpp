/*
 * Parses an input script into commands and plays them against a ScriptTarget, frame by frame.
 * Parsing checks the whole text first and stops at the first bad line, so the caller's Script is
 * filled in whole or not at all. The runner keeps the next command and any pending wait between
 * calls; a wait is the one command that hands control back to the frame loop with the script still
 * running.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/float_text.h"

namespace rd::app {
namespace {

// The token must be a finite number to its last character: "1.5s" fails because parsing stops
// before the "s".
bool ParseFloat(const std::string& s, float& out) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto r = rd::text::FromChars(b, e, out);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

}  // namespace

std::optional<std::string> ParseScript(const std::string& file, const std::string& text, Script& out) {
  Script script;
  script.file = file;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Cut before the split, so a '#' ends the line even inside a word: "press A#1" presses A.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    auto fail = [&](const std::string& what) { return file + ":" + std::to_string(lineNo) + ": " + what; };
    ScriptCommand c{};
    c.line = lineNo;
    const std::string& cmd = w[0];
    // Reads w[at] and w[at + 1] unchecked, so callers test the word count first. The edges 0 and 1
    // are allowed.
    auto point = [&](size_t at, ScriptCommand& into) -> std::optional<std::string> {
      if (!ParseFloat(w[at], into.x) || !ParseFloat(w[at + 1], into.y))
        return fail("expected two numbers X Y, got \"" + w[at] + " " + w[at + 1] + "\"");
      if (into.x < 0 || into.x > 1 || into.y < 0 || into.y > 1)
        return fail("screen point " + w[at] + " " + w[at + 1] + " is outside 0..1");
      return std::nullopt;
    };
    if (cmd == "wait") {
      c.kind = ScriptCommand::Kind::Wait;
      if (w.size() != 2) return fail("usage: wait SECONDS");
      if (!ParseFloat(w[1], c.seconds) || c.seconds < 0) return fail("wait takes a number of seconds >= 0, got \"" + w[1] + "\"");
    } else if (cmd == "tap") {
      c.kind = ScriptCommand::Kind::Tap;
      if (w.size() != 1 && w.size() != 3) return fail("usage: tap [X Y]");
      if (w.size() == 3)
        if (auto e = point(1, c)) return e;
    } else if (cmd == "hold") {
      c.kind = ScriptCommand::Kind::Hold;
      if (w.size() != 3) return fail("usage: hold X Y");
      if (auto e = point(1, c)) return e;
    } else if (cmd == "release") {
      c.kind = ScriptCommand::Kind::Release;
      if (w.size() != 1) return fail("usage: release");
    } else if (cmd == "press" || cmd == "key" || cmd == "screenshot") {
      c.kind = cmd == "press" ? ScriptCommand::Kind::Press : cmd == "key" ? ScriptCommand::Kind::Key : ScriptCommand::Kind::Screenshot;
      if (w.size() != 2) return fail("usage: " + cmd + " NAME");
      c.name = w[1];
    } else if (cmd == "quit") {
      c.kind = ScriptCommand::Kind::Quit;
      if (w.size() != 1) return fail("usage: quit");
    } else {
      return fail("unknown command \"" + cmd + "\"");
    }
    script.commands.push_back(std::move(c));
  }
  out = std::move(script);
  return std::nullopt;
}

// After a failure or the end, further calls return the same state and run nothing.
ScriptRunner::State ScriptRunner::Advance(double realTime, ScriptTarget& target) {
  if (!error_.empty()) return State::Failed;
  // Summed frame steps land a hair under the exact second; a microsecond absorbs that.
  if (wait_until_ >= 0 && realTime + 1e-6 < wait_until_) return State::Running;
  wait_until_ = -1;
  while (next_ < script_.commands.size()) {
    // next_ moves on before the command runs, so the call after a wait resumes at the following
    // command.
    const ScriptCommand& c = script_.commands[next_++];
    using K = ScriptCommand::Kind;
    switch (c.kind) {
      case K::Wait:
        // Counted from this call's time: reached at 2.0, "wait 0.5" holds until 2.5. Even "wait 0"
        // ends this call.
        wait_until_ = realTime + c.seconds;
        return State::Running;
      case K::Tap: target.Tap(c.x, c.y); break;
      case K::Hold: target.Hold(c.x, c.y); break;
      case K::Release: target.Release(); break;
      case K::Key: target.Key(c.name); break;
      case K::Screenshot: target.Screenshot(c.name); break;
      case K::Press:
        if (!target.Press(c.name)) {
          error_ = script_.file + ":" + std::to_string(c.line) + ": no active button bound to or named \"" + c.name + "\"";
          return State::Failed;
        }
        break;
      // Dropping the remaining commands keeps later calls at Finished.
      case K::Quit: next_ = script_.commands.size(); return State::Finished;
    }
  }
  return State::Finished;
}

}  // namespace rd::app

/*
 * Writes a run down as JSON lines and plays such a recording back. While recording, a hook in the
 * input phase builds one Frame from the clock, the screen size, the pointer events and the presses
 * queued through Recorder::Pressed, keeps it and streams it to disk. Playback reads the file
 * twice: PrepareReplay checks it and takes over its seed and scene before the run, then RunReplay
 * feeds each frame's input to the world and steps it by the recorded length. PrepareReplay must
 * therefore come before the world is set up from the options, for recording as well as for
 * playback.
 */
#include "app/tools/replay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/launcher.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/random/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui_system.h"

namespace rd::app::tools {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kFormat = 1;

// A pointer event as the file holds it: x and y are the event's normalized position, and playback
// queues them unchanged.
struct Pointer {
  PointerEvent::Kind kind;
  float x, y;
};

// What one frame needs to be played again. The width and height mean something only when
// screenChanged is set.
struct Frame {
  int64_t ticks = 0;
  bool screenChanged = false;
  int width = 0, height = 0;
  std::vector<std::string> presses;
  std::vector<Pointer> pointer;
  // Only quiet frames may be folded into a run, as a run's line has room for a length and a count
  // but for no input.
  bool quiet() const { return !screenChanged && presses.empty() && pointer.empty(); }
};

// These words are the file's own: ReadRecording compares against the same three and refuses
// others, so a change here needs the same change there.
const char* KindName(PointerEvent::Kind k) {
  switch (k) {
    case PointerEvent::Kind::Down: return "down";
    case PointerEvent::Kind::Up: return "up";
    case PointerEvent::Kind::Move: return "move";
  }
  return "move";
}

// The recording of the run, found by the presses through the world.
struct RecordLog {
  explicit RecordLog(World&) {}
  // Borrowed from the living Recorder, whose destructor sets it back to null; while it is null,
  // Pressed drops the name.
  Recorder::State* state = nullptr;
};

struct Header {
  uint64_t seed = 0;
  std::string scene;
  std::string content;
};

// `ok` tells whether the file opened, so an empty file is still ok. Binary mode keeps the bytes as
// they are, which the fingerprint and the check for a last newline depend on.
std::string ReadAll(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Reads a recording: the header and every frame (quiet runs expanded). An error message, or "".
// `ended` says whether the run that wrote it ended: a run that died (a crash, a kill) leaves
// its frames without the closing count, perhaps with a last line half written, which is
// dropped.
std::string ReadRecording(const std::string& path, Header& header, std::vector<Frame>& frames, bool& ended) {
  bool ok = false;
  const std::string text = ReadAll(path, ok);
  if (!ok) return path + ": cannot read the recording";
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  ended = false;
  try {
    while (std::getline(lines, line)) {
      ++n;
      if (line.empty()) continue;
      // getline hits the end of the text only on a line without a newline, and the recorder ends
      // each line with one. The header is exempt, so a cut header reaches the parser and is
      // reported. A closing count without its newline is dropped too, and the run then counts as
      // not ended.
      const bool halfWritten = n > 1 && lines.eof() && text.back() != '\n';
      if (halfWritten) break;
      const Json j = Json::parse(line);
      const std::string at = path + ":" + std::to_string(n) + ": ";
      if (n == 1) {
        if (!j.contains("replay") || j["replay"] != kFormat) return at + "not a ragdash recording (format 1)";
        header.seed = j.at("seed").get<uint64_t>();
        header.scene = j.at("scene").get<std::string>();
        header.content = j.at("content").get<std::string>();
        continue;
      }
      if (j.contains("frames")) {
        if (j["frames"].get<size_t>() != frames.size()) return at + "the frame count does not match the frames";
        ended = true;
        break;
      }
      const int64_t first = j.at("f").get<int64_t>();
      // Frames are numbered from 1 with no gaps. After 3 frames the next line must say 4; if that
      // is a run of 5, the one after it must say 9.
      if (first != static_cast<int64_t>(frames.size()) + 1) return at + "frames out of order";
      Frame f;
      f.ticks = j.at("t").get<int64_t>();
      if (f.ticks < 0) return at + "a frame of negative length";
      if (j.contains("n")) {
        const int64_t count = j["n"].get<int64_t>();
        // Checked before the cast below, which would turn a negative count into a huge one.
        if (count < 1) return at + "a run of no frames";
        frames.insert(frames.end(), static_cast<size_t>(count), f);
        continue;
      }
      if (j.contains("screen")) {
        f.screenChanged = true;
        f.width = j["screen"].at(0).get<int>();
        f.height = j["screen"].at(1).get<int>();
      }
      if (j.contains("press"))
        for (const Json& p : j["press"]) f.presses.push_back(p.get<std::string>());
      if (j.contains("pointer"))
        for (const Json& p : j["pointer"]) {
          const std::string kind = p.at(0).get<std::string>();
          const PointerEvent::Kind k = kind == "down" ? PointerEvent::Kind::Down
                                       : kind == "up" ? PointerEvent::Kind::Up
                                                      : PointerEvent::Kind::Move;
          // The choice above falls back to Move, so an unknown word has to be refused here.
          if (kind != "down" && kind != "up" && kind != "move") return at + "unknown pointer event \"" + kind + "\"";
          f.pointer.push_back({k, p.at(1).get<float>(), p.at(2).get<float>()});
        }
      frames.push_back(std::move(f));
    }
  } catch (const Json::exception& e) {
    // A missing field or a value of the wrong type ends up here just as broken JSON does, because
    // at() and get() throw; `n` is the line being read.
    return path + ":" + std::to_string(n) + ": " + e.what();
  }
  if (n == 0) return path + ": an empty recording";
  return {};
}

}  // namespace

std::string ContentFingerprint(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory order is unspecified and the hash depends on order, so without the sort the same
  // content could give different fingerprints.
  std::sort(files.begin(), files.end());
  // FNV-1a over each relative name and its bytes.
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      // Where char is signed, a byte above 127 would otherwise be sign-extended and flip the high
      // bits of the hash as well.
      h ^= static_cast<unsigned char>(data[i]);
      h *= 1099511628211ull;
    }
  };
  for (const fs::path& file : files) {
    // Relative and with forward slashes, so the fingerprint does not change with the place of the
    // folder or the platform's separator.
    const std::string rel = fs::relative(file, folder, ec).generic_string();
    // The extra byte is the string's closing zero. It parts name from contents: without it, a file
    // "ab" holding "c" would hash like a file "a" holding "bc".
    mix(rel.data(), rel.size() + 1);
    bool ok = false;
    const std::string bytes = ReadAll(file.string(), ok);
    mix(bytes.data(), bytes.size());
  }
  // Sixteen digits and the closing zero.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// Each frame goes to the file as it is sampled, one line a frame, so that a run that dies
// leaves every frame up to the one it died in; the run's end writes the file again in the
// compact form with the closing count.
struct Recorder::State {
  World& world;
  std::string path;
  Header header;
  std::ofstream stream;
  // Kept in memory for the whole run, so that Finish can fold quiet frames together.
  std::vector<Frame> frames;
  std::vector<std::string> pending;  // presses for the coming frame
  // The clock at the previous sample. The constructor sets it, so the first frame's length counts
  // from the start of the recording.
  int64_t lastTicks = 0;
  // No real size matches -1, so the first frame carries the screen size and playback sets it
  // before its first step.
  int width = -1, height = -1;
  uint64_t hook = 0;
  explicit State(World& w) : world(w) {}

  void Sampled() {
    Input& input = world.Service<Input>();
    Frame f;
    const int64_t now = Clock::Ticks(world.clock().realTime);
    // Differences of whole ticks add up exactly: readings of 100, 116 and 133 give lengths of 16
    // and 17, together the 33 that passed.
    f.ticks = now - lastTicks;
    lastTicks = now;
    if (input.screenWidth() != width || input.screenHeight() != height) {
      width = input.screenWidth();
      height = input.screenHeight();
      f.screenChanged = true;
      f.width = width;
      f.height = height;
    }
    f.presses = std::move(pending);
    // A moved-from vector may hold anything; clearing it makes sure that no press is recorded
    // twice.
    pending.clear();
    for (const PointerEvent& e : input.pointerEvents()) f.pointer.push_back({e.kind, e.normalized.x, e.normalized.y});
    frames.push_back(std::move(f));
    if (stream.is_open()) {
      stream << FrameLine(frames.size() - 1).dump() << "\n";
      // Without a flush for each frame, the last lines would sit in the stream's buffer and be
      // lost with a crash.
      stream.flush();
    }
  }

  std::string HeaderLine() const {
    return Json{{"replay", kFormat}, {"seed", header.seed}, {"scene", header.scene}, {"content", header.content}}
        .dump();
  }

  // `i` counts from 0, the frame number in the file from 1. Parts without content are left out,
  // and ReadRecording takes a missing key as nothing happened.
  Json FrameLine(size_t i) const {
    const Frame& f = frames[i];
    Json line = {{"f", i + 1}, {"t", f.ticks}};
    if (f.screenChanged) line["screen"] = {f.width, f.height};
    if (!f.presses.empty()) line["press"] = f.presses;
    if (!f.pointer.empty()) {
      Json list = Json::array();
      // Three entries make this a JSON array. The floats are written as doubles with enough digits
      // to read back as the same float, so playback gets the same position.
      for (const Pointer& p : f.pointer) list.push_back({KindName(p.kind), p.x, p.y});
      line["pointer"] = list;
    }
    return line;
  }

  // False when the file cannot be written; the run goes on unrecorded.
  bool Start() {
    stream.open(path, std::ios::binary | std::ios::trunc);
    stream << HeaderLine() << "\n";
    // A failed open or write leaves the stream in a failed state, so this one test covers the
    // open, the header and the flush.
    if (stream.flush()) return true;
    // A closed stream is how Sampled and the destructor know not to write.
    stream.close();
    return false;
  }

  // The compact form beside the streamed file, then over it: a run that dies while writing it
  // still leaves the streamed one.
  bool Finish() {
    // Closed before the rename, since some platforms do not replace a file that is open.
    stream.close();
    const std::string part = path + ".part";
    {
      // The inner scope closes this stream before the file is renamed.
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out << HeaderLine() << "\n";
      for (size_t i = 0; i < frames.size();) {
        const Frame& f = frames[i];
        if (f.quiet()) {
          // Folds quiet frames of equal length. With i = 3, five quiet frames of 16 ticks and then
          // one of 17, j stops at 8: the line says frame 4, count 5, and the next line starts at
          // frame 9. A lone quiet frame becomes a run of 1.
          size_t j = i + 1;
          while (j < frames.size() && frames[j].quiet() && frames[j].ticks == f.ticks) ++j;
          out << Json{{"f", i + 1}, {"t", f.ticks}, {"n", j - i}}.dump() << "\n";
          i = j;
          continue;
        }
        out << FrameLine(i).dump() << "\n";
        ++i;
      }
      // Presses after the last frame never reached a frame of the game.
      out << Json{{"frames", frames.size()}}.dump() << "\n";
      if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(part, path, ec);
    if (ec) fs::remove(part, ec);
    return !ec;
  }
};

std::optional<int> PrepareReplay(Options& o, const char* argv0) {
  if (o.record.empty() && o.replay.empty()) return std::nullopt;
  if (!o.record.empty() && !o.replay.empty()) {
    std::fprintf(stderr, "ragdash: --record and --replay exclude each other\n");
    return kUsage;
  }
  const std::string folder = o.content.empty() ? DefaultContentFolder(argv0) : o.content;
  if (!o.record.empty()) {
    // Drawn here rather than later, so that the run uses the very seed that goes into the header.
    if (!o.seed) o.seed = Random().Bits();
    return std::nullopt;
  }
  if (!o.headless) {
    std::fprintf(stderr, "ragdash: --replay plays back headless: add --headless\n");
    return kUsage;
  }
  if (o.bot || !o.script.empty()) {
    std::fprintf(stderr, "ragdash: --replay brings its own input: no --bot or --script with it\n");
    return kUsage;
  }
  Header header;
  std::vector<Frame> frames;
  bool ended = false;
  // This pass is for the header and the checks; the frames are dropped, and RunReplay reads them
  // again.
  if (std::string error = ReadRecording(o.replay, header, frames, ended); !error.empty()) {
    std::fprintf(stderr, "ragdash: %s\n", error.c_str());
    return kScript;
  }
  if (!ended)
    std::fprintf(stderr,
                 "ragdash: %s ends without its frame count: the run that wrote it did not end (a crash or a "
                 "kill); playing the %zu frames it kept\n",
                 o.replay.c_str(), frames.size());
  if (const std::string here = ContentFingerprint(folder); here != header.content) {
    std::fprintf(stderr,
                 "ragdash: %s was recorded on other content (fingerprint %s; %s has %s): it would not play the "
                 "same; replay it on the content it was recorded with\n",
                 o.replay.c_str(), header.content.c_str(), folder.c_str(), here.c_str());
    return kContent;
  }
  // The recording wins over a seed or scene given on the command line.
  o.seed = header.seed;
  o.scene = header.scene;
  return std::nullopt;
}

Recorder::Recorder(World& world, const Options& o) {
  if (o.record.empty()) return;
  state_ = std::make_unique<State>(world);
  state_->path = o.record;
  state_->header.seed = o.seed.value_or(0);
  state_->header.scene = o.scene;
  // PrepareReplay compares this with the fingerprint of the folder it works out from the options,
  // so both must name the same content.
  state_->header.content = ContentFingerprint(world.Service<AppPaths>().contentFolder);
  state_->lastTicks = Clock::Ticks(world.clock().realTime);
  if (!state_->Start()) std::fprintf(stderr, "ragdash: %s: cannot write the recording\n", state_->path.c_str());
  world.Service<Input>();  // its sampling hook first: the recorder reads what it applied
  // The hook holds a plain pointer to the state, so the destructor has to remove the hook before
  // the state goes.
  state_->hook = world.AddHook(Phase::Input, [s = state_.get()] { s->Sampled(); });
  world.Service<RecordLog>().state = state_.get();
}

Recorder::~Recorder() {
  if (!state_) return;
  // The hook and the log's pointer go first, so nothing can reach the state while the file is
  // finished and the state destroyed.
  state_->world.RemoveHook(state_->hook);
  if (auto* log = state_->world.FindService<RecordLog>()) log->state = nullptr;
  if (state_->stream.is_open() && !state_->Finish()) std::fprintf(stderr, "ragdash: %s: cannot write the recording\n", state_->path.c_str());
}

void Recorder::Pressed(World& world, const std::string& name) {
  // Names wait in order until the next Sampled call takes them; without a recording this does
  // nothing.
  if (auto* log = world.FindService<RecordLog>(); log && log->state) log->state->pending.push_back(name);
}

int RunReplay(World& world, const Options& o) {
  Header header;
  std::vector<Frame> frames;
  bool ended = false;
  if (std::string error = ReadRecording(o.replay, header, frames, ended); !error.empty()) {
    std::fprintf(stderr, "ragdash: %s\n", error.c_str());
    return kScript;
  }
  Input& input = world.Service<Input>();
  UiSystem& ui = world.Service<UiSystem>();
  // A frame's input must all be in place before Step, which runs that frame. Stepping by the
  // recorded length, not by real time, gives the game the same clock as in the recorded run.
  for (const Frame& f : frames) {
    if (f.screenChanged) input.SetScreenSize(f.width, f.height);
    for (const std::string& name : f.presses) ui.Press(name);
    for (const Pointer& p : f.pointer) {
      const Vec2 at{p.x, p.y};
      switch (p.kind) {
        case PointerEvent::Kind::Down: input.QueuePointerDown(at); break;
        case PointerEvent::Kind::Up: input.QueuePointerUp(at); break;
        case PointerEvent::Kind::Move: input.QueuePointerMove(at); break;
      }
    }
    world.Step(Clock::Seconds(f.ticks));
    if (const auto& e = world.Service<SceneManager>().firstContentError()) {
      std::fprintf(stderr, "ragdash: %s\n", e->c_str());
      return kContent;
    }
  }
  world.Quit();
  return kOk;
}

}  // namespace rd::app::tools

/*
 * Turns players' analytics queues into a progression funnel, as text and optionally as an HTML
 * page. BuildReport gathers the files and ReadQueue runs each through its own Player, which adds
 * to the one shared Report; ReportText and ReportHtml then only read it. Events must arrive in
 * queue order, because quits, continues, retries and reached sectors are not in the data: Player
 * derives them by comparing each event with the attempt still open and the last fail.
 */
#include "app/tools/report.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/launcher.h"
#include "app/tools/tools.h"
#include "flow/analytics_custom_events.h"
#include "platform/analytics/analytics.h"
#include "platform/json/json.h"

namespace rd::app::tools {
namespace {

namespace fs = std::filesystem;

// Limits the messages kept, not the count: Report::malformed goes on rising past it.
constexpr size_t kSkippedShown = 10;

// Prepare opens an attempt, Fail and Complete close it; Start is counted as a play and changes
// nothing else.
enum class Kind { Prepare, Start, Fail, Complete };

struct Progress {
  Kind kind;
  int level = 0, stage = 0;
};

// True only if the whole text is one number that fits an int: "12a", an empty text and an
// overflowing number all fail.
bool ParseInt(std::string_view s, int& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// "{kind}:lvl_{0}:stage_{1}" as the game's progress events write it.
std::optional<Progress> ParseName(std::string_view name) {
  const size_t a = name.find(':');
  if (a == std::string_view::npos) return std::nullopt;
  const std::string_view kind = name.substr(0, a), rest = name.substr(a + 1);
  Progress p{};
  if (kind == kPrepareEvent) p.kind = Kind::Prepare;
  else if (kind == kGameStartEvent) p.kind = Kind::Start;
  else if (kind == kGameFailEvent) p.kind = Kind::Fail;
  else if (kind == kGameCompleteEvent) p.kind = Kind::Complete;
  else return std::nullopt;
  const size_t b = rest.find(':');
  // For "lvl_12:stage_3" b is 6: the level is the 2 characters from 4, "12", and the stage is what
  // follows position 13, "3". The "lvl_" test also makes sure that b is at least 4, so b - 4 below
  // cannot wrap around.
  if (b == std::string_view::npos || rest.substr(0, 4) != "lvl_" || rest.substr(b + 1, 6) != "stage_") return std::nullopt;
  if (!ParseInt(rest.substr(4, b - 4), p.level) || !ParseInt(rest.substr(b + 7), p.stage)) return std::nullopt;
  return p;
}

// One player's queue, read in its order (the queue only grows at its end).
class Player {
 public:
  Player(Report& report, std::map<int, bool>& reached) : r_(report), reached_(reached) {}

  void Event(const DesignEventRecord& record, const Progress& p) {
    if (record.session != session_) {
      // A new run of the game: what was left open was given up.
      Quit();
      // A fail from an earlier session must not turn this session's first attempt into a continue
      // or retry.
      lastFail_.reset();
      session_ = record.session;
    }
    LevelStats& level = r_.levels[p.level];
    switch (p.kind) {
      case Kind::Prepare:
        // An attempt still open when the next one begins had neither a fail nor a complete, so it
        // counts as quit.
        Quit();
        // After a fail at level 4, sector 3, an attempt at level 4 from sector 3 is a continue and
        // one from sector 1 a retry. One from sector 2, or at another level, is neither.
        if (lastFail_ && lastFail_->level == p.level) {
          // A continue resumes at the failed sector; a retry, or a continue from the first
          // sector (the same attempt), starts at sector 1.
          if (p.stage == lastFail_->stage && p.stage > 1) ++level.continues;
          else if (p.stage == 1) ++level.retries;
        }
        // A fail explains the one attempt that follows it, no more.
        lastFail_.reset();
        ++level.attempts;
        // Only the starting sector is counted now; Reach adds the later ones when the attempt
        // fails or completes. An attempt that is quit therefore counts for its first sector alone.
        ++level.sectors[p.stage].reached;
        if (!reached_[p.level]) {
          reached_[p.level] = true;
          ++level.players;
        }
        open_ = p;
        break;
      case Kind::Start:
        ++level.plays;
        break;
      case Kind::Fail:
        ++level.fails;
        // Must run before open_ is reset, since the sector the attempt began in is read from
        // there.
        Reach(level, p);
        ++level.sectors[p.stage].fails;
        lastFail_ = p;
        open_.reset();
        break;
      case Kind::Complete:
        ++level.completes;
        Reach(level, p);
        lastFail_.reset();
        open_.reset();
        break;
    }
  }

  // Counts the open attempt as given up, on the level it was opened for. With none open it does
  // nothing, so it can be called at each new attempt, new session and end of queue.
  void Quit() {
    if (open_) ++r_.levels[open_->level].quits;
    open_.reset();
  }

 private:
  // The sectors after the one the attempt began in, up to `last`.
  void Reach(LevelStats& level, const Progress& end) {
    // Without an open attempt at this level the starting sector is unknown, so no sectors are
    // added; the caller still counts the fail or complete.
    if (!open_ || open_->level != end.level) return;
    // An attempt begun in sector 2 that fails in sector 4 adds one to sectors 3 and 4; sector 2
    // was counted when it began.
    for (int s = open_->stage + 1; s <= end.stage; ++s) ++level.sectors[s].reached;
  }

  Report& r_;
  // The levels this player has attempted, so that LevelStats::players counts a player once however
  // many attempts there are.
  std::map<int, bool>& reached_;
  std::string session_;
  std::optional<Progress> open_;
  // Set by a fail and cleared by the next attempt, a complete or a new session.
  std::optional<Progress> lastFail_;
};

void Skip(Report& r, const std::string& file, int line, const std::string& why) {
  ++r.malformed;
  if (r.skipped.size() < kSkippedShown) r.skipped.push_back(fmt::format("{}:{}: {}", file, line, why));
}

void ReadQueue(const std::string& file, Report& r) {
  std::ifstream in(file, std::ios::binary);
  std::map<int, bool> reached;
  Player player(r, reached);
  // Counted even when the file holds no progress event, so such a player still lowers the share
  // that reached each level.
  ++r.players;
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    // The file is read in binary, so a blank line with a Windows ending arrives as a lone "\r".
    if (text.empty() || text == "\r") continue;
    json::Document doc;
    if (!json::Parse(text, doc) || !doc.is_object() || !doc.contains("event") || !doc.contains("session")) {
      Skip(r, file, n, "not a queued design event");
      continue;
    }
    DesignEventRecord record;
    if (const json::Result res = json::FromText(text, record); !res) {
      Skip(r, file, n, "not a queued design event");
      continue;
    }
    const std::optional<Progress> p = ParseName(record.event);
    if (!p) {
      Skip(r, file, n, "\"" + record.event + "\" is no progress event");
      continue;
    }
    ++r.events;
    player.Event(record, *p);
  }
  // The queue's end closes an attempt left open, as a new session would.
  player.Quit();
}

std::string Percent(double share) { return fmt::format("{:.1f}%", share * 100); }

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The share of all players, not of those who reached the level before; 0 when there are none, to
// avoid dividing by zero.
double Share(const Report& r, const LevelStats& l) { return r.players ? static_cast<double>(l.players) / r.players : 0; }

}  // namespace

// The map runs from the lowest stage up and only a strictly worse sector replaces the best so far,
// so the earlier one stays on a full tie. With 2 fails of 10 in sector 1 and 4 of 20 in sector 3
// the rates are equal, and sector 3 wins by its fails.
int LevelStats::hardestSector() const {
  int best = 0;
  for (const auto& [stage, s] : sectors) {
    if (s.fails == 0) continue;
    if (best == 0) {
      best = stage;
      continue;
    }
    const SectorStats& b = sectors.at(best);
    if (s.failRate() > b.failRate() || (s.failRate() == b.failRate() && s.fails > b.fails)) best = stage;
  }
  return best;
}

// Adds to `out` without clearing it. All paths are checked before a queue is read, so a path that
// names nothing leaves `out` untouched, while an unreadable file leaves the counts of those before
// it. A file named twice, or by itself and through its folder, counts as two players.
std::string BuildReport(const std::vector<std::string>& paths, Report& out) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<std::string> found;
      for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".jsonl") found.push_back(it->path().string());
      // Directory order is unspecified; sorting keeps the list of skipped lines the same from run
      // to run.
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(path, ec)) {
      // A file named outright is taken whatever its extension; only the folder search looks for
      // .jsonl.
      files.push_back(path);
    } else {
      return path + ": no such queue file or folder";
    }
  }
  for (const std::string& file : files) {
    // ReadQueue does not report a failed open: it would count a player with no events.
    if (!std::ifstream(file)) return file + ": cannot be read";
    ReadQueue(file, out);
  }
  return {};
}

std::string ReportText(const Report& r) {
  std::string s = fmt::format("{} players, {} progress events, {} lines skipped\n", r.players, r.events, r.malformed);
  for (const std::string& line : r.skipped) s += "  skipped " + line + "\n";
  // The widths here and in the row format below must match, or the columns no longer line up.
  s += fmt::format("{:>5} {:>7} {:>7} {:>8} {:>5} {:>5} {:>9} {:>9} {:>7} {:>5}  {}\n", "level", "players", "reach",
                   "attempts", "plays", "fails", "completes", "continues", "retries", "quits", "hardest sector");
  for (const auto& [n, l] : r.levels) {
    const int hard = l.hardestSector();
    const std::string hardest =
        hard ? fmt::format("{} ({} of {}, {})", hard, l.sectors.at(hard).fails, l.sectors.at(hard).reached,
                           Percent(l.sectors.at(hard).failRate()))
             : "-";
    s += fmt::format("{:>5} {:>7} {:>7} {:>8} {:>5} {:>5} {:>9} {:>9} {:>7} {:>5}  {}\n", n, l.players,
                     Percent(Share(r, l)), l.attempts, l.plays, l.fails, l.completes, l.continues, l.retries, l.quits,
                     hardest);
    for (const auto& [stage, sec] : l.sectors)
      s += fmt::format("      sector {}: reached {}, fails {} ({})\n", stage, sec.reached, sec.fails,
                       Percent(sec.failRate()));
  }
  return s;
}

std::string ReportHtml(const Report& r) {
  std::string h =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>ragdash progression</title>\n"
      "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
      "td,th{border:1px solid #bbb;padding:3px 8px;text-align:right}th{background:#eee}"
      "tr.sector td{color:#555;font-size:90%}.hard{background:#fdd}</style></head><body>\n";
  h += fmt::format("<h1>Progression</h1><p>{} players, {} progress events, {} lines skipped.</p>\n", r.players,
                   r.events, r.malformed);
  // The funnel: one bar a level, its length the share of players who reached it.
  const int barH = 22, width = 560, left = 70;
  // Each level takes 28 pixels, the bar and a gap of 6, so three levels make a chart 94 high.
  const int height = static_cast<int>(r.levels.size()) * (barH + 6) + 10;
  h += fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" role=\"img\" "
                   "aria-label=\"share of players reaching each level\">\n",
                   width + left + 80, height);
  int y = 5;
  for (const auto& [n, l] : r.levels) {
    const double share = Share(r, l);
    // Adding 0.5 rounds to the nearest pixel: a third of the players gives 187, not 186.
    const int w = static_cast<int>(share * width + 0.5);
    h += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\" font-size=\"13\">level {}</text>", left - 8,
                     y + barH - 6, n);
    // Centred, which gives the funnel its shape: a share of 50% is 280 wide and starts at 70 + 140
    // = 210.
    h += fmt::format("<rect class=\"funnel\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#3b82c4\"/>",
                     left + (width - w) / 2, y, w, barH);
    h += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"13\">{} ({})</text>\n", left + width + 8, y + barH - 6,
                     Percent(share), l.players);
    y += barH + 6;
  }
  h += "</svg>\n<table>\n<tr><th>level</th><th>sector</th><th>players</th><th>reach</th><th>attempts</th><th>plays</th>"
       "<th>fails</th><th>completes</th><th>continues</th><th>retries</th><th>quits</th><th>fail rate</th></tr>\n";
  // Level and sector rows share the 12 columns of the header, so empty cells fill what a row has
  // no value for. A sector's reached count stands under attempts, because it counts attempts and
  // not players.
  for (const auto& [n, l] : r.levels) {
    h += fmt::format("<tr><td>{}</td><td></td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>"
                     "<td>{}</td><td>{}</td><td>{}</td><td></td></tr>\n",
                     n, l.players, Percent(Share(r, l)), l.attempts, l.plays, l.fails, l.completes, l.continues,
                     l.retries, l.quits);
    const int hard = l.hardestSector();
    for (const auto& [stage, sec] : l.sectors)
      h += fmt::format("<tr class=\"sector{}\"><td></td><td>{}</td><td></td><td></td><td>{}</td><td></td><td>{}</td>"
                       "<td></td><td></td><td></td><td></td><td>{}</td></tr>\n",
                       stage == hard ? " hard" : "", stage, sec.reached, sec.fails, Percent(sec.failRate()));
  }
  h += "</table>\n";
  if (!r.skipped.empty()) {
    h += "<h2>Skipped lines</h2><ul>\n";
    // These lines hold file paths and event names taken from the input, so they must be escaped to
    // show as text.
    for (const std::string& line : r.skipped) h += "<li>" + Escape(line) + "</li>\n";
    h += "</ul>\n";
  }
  h += "</body></html>\n";
  return h;
}

int ReportCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app{"ragdash report: the progression funnel of players' analytics queues", "ragdash report"};
  std::string html;
  std::vector<std::string> paths;
  app.add_option("--html", html, "Also write one self-contained HTML page (table and funnel chart) to FILE");
  app.add_option("queues", paths, "Analytics queue files (analytics.jsonl), or folders of them; one file a player")
      ->required();
  app.footer("Exit codes: 0 done (malformed lines are counted and skipped), 1 bad arguments, 4 a queue or the page "
             "cannot be read or written.");
  // A value means the run is over, after help or bad arguments; without one, `paths` and `html`
  // are filled.
  if (const std::optional<int> code = ParseTool(app, argc, argv, out, err)) return *code;
  Report report;
  if (std::string e = BuildReport(paths, report); !e.empty()) {
    std::fprintf(err, "ragdash report: %s\n", e.c_str());
    return kData;
  }
  // Printed before the page is written, so the table is there even if the page fails.
  std::fputs(ReportText(report).c_str(), out);
  if (!html.empty()) {
    std::ofstream page(html, std::ios::binary);
    page << ReportHtml(report);
    // An open that failed shows up here too, since the stream stays in its failed state.
    if (!page.flush()) {
      std::fprintf(err, "ragdash report: %s: cannot be written\n", html.c_str());
      return kData;
    }
  }
  return kOk;
}

}  // namespace rd::app::tools

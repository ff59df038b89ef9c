#pragma once
// ragdash report [--html FILE] ANALYTICS.jsonl|FOLDER...: the progression funnel of the players
// whose analytics queues are given (each queue file is one player; a folder stands for every
// *.jsonl below it). Per level: the players who reached it and their share of all players,
// attempts ("gamestart"), plays ("start"), fails, completes, continues and retries (read from
// what follows a fail: the next attempt at the same level resumes at the failed sector, or starts
// again at the first) and quits (an attempt that ends with neither, the queue or the session
// ending first); per sector: the attempts that reached it, its fails and its fail rate, and the
// hardest sector of each level. Lines that are not a queued progress event are counted and
// skipped. --html writes one page, table and funnel chart (inline SVG), needing nothing else.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace rd::app::tools {

struct SectorStats {
  int reached = 0;  // attempts that played in it
  int fails = 0;
  double failRate() const { return reached ? static_cast<double>(fails) / reached : 0; }
};

struct LevelStats {
  int players = 0;  // who made at least one attempt at it
  int attempts = 0, plays = 0, fails = 0, completes = 0, continues = 0, retries = 0, quits = 0;
  std::map<int, SectorStats> sectors;  // by 1-based stage
  // The sector with the highest fail rate (more fails, then the earlier one, on a tie); 0 if none failed.
  int hardestSector() const;
};

struct Report {
  int players = 0;
  int events = 0;     // progress events read
  int malformed = 0;  // lines skipped
  std::vector<std::string> skipped;  // "FILE:LINE: why", the first few
  std::map<int, LevelStats> levels;  // by level number
};

// Reads the queues; a path that names nothing readable is an error (returned, non-empty).
std::string BuildReport(const std::vector<std::string>& paths, Report& out);

std::string ReportText(const Report& report);
std::string ReportHtml(const Report& report);

int ReportCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace rd::app::tools

// The progression report on three players' queues whose numbers are worked out by hand.

#include "app/tools/report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/launcher.h"

namespace rd::app::tools {
namespace {

namespace fs = std::filesystem;

// A queue, one player: each event "kind:lvl:stage" as the game writes it, a session per list.
std::string Queue(const std::vector<std::vector<std::string>>& sessions) {
  std::string text;
  int id = 0;
  for (const auto& events : sessions) {
    ++id;
    int seq = 0;
    for (const std::string& e : events) {
      if (e.front() == '{') {
        text += e + "\n";  // a line given as is
        continue;
      }
      const size_t a = e.find(':'), b = e.rfind(':');
      ++seq;
      text += "{\"event\":\"" + e.substr(0, a) + ":lvl_" + e.substr(a + 1, b - a - 1) + ":stage_" + e.substr(b + 1) +
              "\",\"session\":\"s" + std::to_string(id) + "\",\"seq\":" + std::to_string(seq) +
              ",\"time\":" + std::to_string(seq) + "}\n";
    }
  }
  return text;
}

class ReportTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rd-report-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "player3");
    // Wins level 1; level 2 fails in sector 2, continues there and wins; level 3 fails in sector 1,
    // retries and fails in sector 3. One line torn by a crash.
    std::ofstream(dir / "p1.jsonl") << Queue({{"gamestart:1:1", "start:1:1", "complete:1:3", "gamestart:2:1",
                                               "start:2:1", "fail:2:2", R"({"event":"start:lvl_2:st)", "gamestart:2:2",
                                               "start:2:2", "complete:2:3", "gamestart:3:1", "start:3:1", "fail:3:1",
                                               "gamestart:3:1", "start:3:1", "fail:3:3"}});
    // Fails level 1 in sector 2, retries, wins; quits in the middle of level 2. One event of
    // another kind.
    std::ofstream(dir / "p2.jsonl") << Queue({{"gamestart:1:1", "start:1:1", "fail:1:2",
                                               R"({"event":"shop:open","session":"s1","seq":4,"time":4})",
                                               "gamestart:1:1", "start:1:1", "complete:1:3", "gamestart:2:1", "start:2:1"}});
    // Leaves the game during level 1, comes back and fails twice in its first sector.
    std::ofstream(dir / "player3/analytics.jsonl")
        << Queue({{"gamestart:1:1", "start:1:1"},
                  {"gamestart:1:1", "start:1:1", "fail:1:1", "gamestart:1:1", "start:1:1", "fail:1:1"}});
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ReportTest, CountsTheFunnelOfSeveralPlayers) {
  Report r;
  ASSERT_EQ(BuildReport({(dir / "p1.jsonl").string(), (dir / "p2.jsonl").string(), (dir / "player3").string()}, r), "");
  EXPECT_EQ(r.players, 3);
  EXPECT_EQ(r.events, 31);
  EXPECT_EQ(r.malformed, 2);
  ASSERT_EQ(r.skipped.size(), 2u);
  EXPECT_NE(r.skipped[0].find("p1.jsonl:7:"), std::string::npos) << r.skipped[0];
  EXPECT_NE(r.skipped[1].find("p2.jsonl:4: \"shop:open\" is no progress event"), std::string::npos) << r.skipped[1];

  struct Row {
    int level, players, attempts, plays, fails, completes, continues, retries, quits, hardest;
  };
  const Row rows[] = {
      {1, 3, 6, 6, 3, 2, 0, 2, 1, 1},
      {2, 2, 3, 3, 1, 1, 1, 0, 1, 2},
      {3, 1, 2, 2, 2, 0, 0, 1, 0, 3},
  };
  ASSERT_EQ(r.levels.size(), 3u);
  for (const Row& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    const LevelStats& l = r.levels.at(row.level);
    EXPECT_EQ(l.players, row.players);
    EXPECT_EQ(l.attempts, row.attempts);
    EXPECT_EQ(l.plays, row.plays);
    EXPECT_EQ(l.fails, row.fails);
    EXPECT_EQ(l.completes, row.completes);
    EXPECT_EQ(l.continues, row.continues);
    EXPECT_EQ(l.retries, row.retries);
    EXPECT_EQ(l.quits, row.quits);
    EXPECT_EQ(l.hardestSector(), row.hardest);
  }
  struct SectorRow {
    int level, stage, reached, fails;
  };
  const SectorRow sectors[] = {{1, 1, 6, 2}, {1, 2, 3, 1}, {1, 3, 2, 0}, {2, 1, 2, 0}, {2, 2, 2, 1},
                               {2, 3, 1, 0}, {3, 1, 2, 1}, {3, 2, 1, 0}, {3, 3, 1, 1}};
  for (const SectorRow& s : sectors) {
    SCOPED_TRACE("level " + std::to_string(s.level) + " sector " + std::to_string(s.stage));
    const SectorStats& stats = r.levels.at(s.level).sectors.at(s.stage);
    EXPECT_EQ(stats.reached, s.reached);
    EXPECT_EQ(stats.fails, s.fails);
  }

  const std::string text = ReportText(r);
  EXPECT_NE(text.find("3 players, 31 progress events, 2 lines skipped"), std::string::npos) << text;
  EXPECT_NE(text.find("66.7%"), std::string::npos) << text;
  EXPECT_NE(text.find("3 (1 of 1, 100.0%)"), std::string::npos) << text;
}

TEST_F(ReportTest, TheHtmlPageIsOneFileWithItsFunnel) {
  Report r;
  ASSERT_EQ(BuildReport({dir.string()}, r), "");
  EXPECT_EQ(r.players, 3);
  const std::string html = ReportHtml(r);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_EQ(html.find("href="), std::string::npos);
  EXPECT_NE(html.find("<svg"), std::string::npos);
  // Bars as long as each level's share of the players: all of them, two of three, one.
  EXPECT_NE(html.find("width=\"560\" height=\"22\""), std::string::npos);
  EXPECT_NE(html.find("width=\"373\" height=\"22\""), std::string::npos);
  EXPECT_NE(html.find("width=\"187\" height=\"22\""), std::string::npos);
  EXPECT_NE(html.find("<tr class=\"sector hard\"><td></td><td>3</td>"), std::string::npos);
}

TEST_F(ReportTest, AMissingQueueIsAnErrorAndNothingIsCounted) {
  Report r;
  EXPECT_NE(BuildReport({(dir / "nobody.jsonl").string()}, r), "");
  EXPECT_EQ(r.players, 0);
}

}  // namespace
}  // namespace rd::app::tools

// `drubble --daily`: one date's sea is the same whatever the seed; another date's is another, and
// what a daily session leaves in the record.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "platform/json/Json.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

struct Session {
  std::string trace, events, record;
};

// A bot session of 4000 ticks (two runs end in it) in a save folder that may hold a record.
Session play(const std::vector<std::string>& extra, const std::string& record = {}) {
  testpaths::TempDir dir;
  const fs::path save = dir.path() / "save";
  fs::create_directories(save);
  if (!record.empty()) testpaths::writeFile(save / "drubbleSO_11.json", record);
  std::vector<std::string> args = {"--headless", "--bot", "--ticks", "4000", "--save-dir", save.string(),
                                   "--trace", (dir.path() / "t").string(), "--events-out", (dir.path() / "e").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  auto r = testproc::run(testproc::drubbleBinary(), args);
  EXPECT_EQ(r.status, 0) << r.err;
  return {testpaths::readFile(dir.path() / "t"), testpaths::readFile(dir.path() / "e"),
          testpaths::readFile(save / "drubbleSO_11.json")};
}

std::vector<ordered_json> lines(const std::string& text) {
  std::vector<ordered_json> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(ordered_json::parse(l));
  return out;
}

// The sections of every tick, in order: what the factory's batches brought.
std::string sections(const std::string& trace) {
  std::string out;
  for (auto& l : lines(trace)) out += l["sections"].dump() + "\n";
  return out;
}

// The best whole distance of the runs that reached their results.
int bestFinished(const Session& s) {
  int finished = 0;
  for (auto& e : lines(s.events))
    if (e.contains("screen") && e["screen"] == "complete") ++finished;
  std::map<int, double> last;
  for (auto& l : lines(s.trace)) last[l["run"].get<int>()] = l["dist"].get<double>();
  int best = 0;
  for (auto& [run, dist] : last)
    if (run <= finished) best = std::max(best, int(dist));
  EXPECT_GE(finished, 1) << "no daily run ended in the session";
  return best;
}

ordered_json gameData(const std::string& record) { return ordered_json::parse(record)["gameData"]; }

TEST(DailySea, OneDateGivesTheSameSeaWhateverTheSeed) {
  const Session a = play({"--daily", "2027-01-04", "--seed", "7"});
  const Session b = play({"--daily", "2027-01-04", "--seed", "31"});
  ASSERT_FALSE(a.trace.empty());
  // Past the first batch (always coins): drawn kinds reached the trace.
  EXPECT_NE(sections(a.trace).find("[1]"), std::string::npos) << "no drawn batch reached the trace";
  EXPECT_EQ(sections(a.trace), sections(b.trace));
  // Everything else of the run comes from the date too: the whole session is the same.
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_EQ(a.events, b.events);
}

TEST(DailySea, AnotherDateGivesAnotherSeaAndNormalPlayStaysWithItsSeed) {
  const Session a = play({"--daily", "2027-01-04", "--seed", "7"});
  const Session other = play({"--daily", "2027-01-05", "--seed", "7"});
  EXPECT_NE(sections(a.trace), sections(other.trace));
  const Session normal = play({"--seed", "7"});
  EXPECT_NE(sections(a.trace), sections(normal.trace));
  EXPECT_NE(sections(normal.trace), sections(play({"--seed", "31"}).trace));
}

TEST(DailySea, TheRecordKeepsTheDaysBestOnlyOnceADailyRunIsPlayed) {
  // A normal session's record has no day's best.
  const Session normal = play({"--seed", "7"});
  EXPECT_FALSE(gameData(normal.record).contains("dailyBest")) << normal.record;
  EXPECT_EQ(normal.record.find("dailyBest"), std::string::npos);

  const Session first = play({"--daily", "2027-01-04", "--seed", "7"});
  const int best = bestFinished(first);
  EXPECT_GT(best, 0);
  EXPECT_EQ(gameData(first.record)["dailyBest"], ordered_json({{"date", "2027-01-04"}, {"distance", best}}));

  auto withBest = [&](const char* date, int metres) {
    ordered_json rec = ordered_json::parse(normal.record);
    rec["gameData"]["dailyBest"] = {{"date", date}, {"distance", metres}};
    return rec.dump(1, '\t');
  };
  // A longer best on the same day stays; a shorter one is replaced; another day's is replaced.
  EXPECT_EQ(gameData(play({"--daily", "2027-01-04"}, withBest("2027-01-04", 999999)).record)["dailyBest"]["distance"], 999999);
  EXPECT_EQ(gameData(play({"--daily", "2027-01-04"}, withBest("2027-01-04", 1)).record)["dailyBest"]["distance"], best);
  EXPECT_EQ(gameData(play({"--daily", "2027-01-04"}, withBest("2026-12-31", 999999)).record)["dailyBest"],
            ordered_json({{"date", "2027-01-04"}, {"distance", best}}));
  // A normal session keeps the field as it found it.
  EXPECT_EQ(gameData(play({"--seed", "5"}, withBest("2026-12-31", 42)).record)["dailyBest"],
            ordered_json({{"date", "2026-12-31"}, {"distance", 42}}));
}

}  // namespace

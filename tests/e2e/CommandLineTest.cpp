/*
 * Runs the built game as a separate process and judges it by its exit status, its two output
 * streams and the files it leaves. Sessions that play do so headless for a fixed number of ticks,
 * with files kept in a temporary folder. Several cases rest on the game being deterministic: the
 * same seed and input, or a recording played back, must give byte for byte the same pictures,
 * events and traces. Bad arguments, bad scripts and bad recordings end with status 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/bitmap/BitmapData.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace {

using testproc::drubbleBinary;
using testproc::run;

TEST(CommandLine, BadOptionsPrintUsageAndExitWithStatus2) {
  // The first list names its type so that the type of the whole braced range can be deduced; the
  // others convert to it. The rows are an unknown option, a count that is not a number, a
  // screenshot without its tick and file, and an option used without --headless.
  for (std::vector<std::string> args : {std::vector<std::string>{"--fly"}, {"--ticks", "many"}, {"--screenshot", "x"},
                                        {"--input", "/tmp/x"} /* only headless */}) {
    auto r = run(drubbleBinary(), args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("Usage: drubble"), std::string::npos) << r.err;
    // Usage printed because of a mistake goes to the error stream and leaves standard output
    // empty; text asked for with --help goes to standard output.
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(CommandLine, HelpAndVersion) {
  auto h = run(drubbleBinary(), {"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("--screenshot"), std::string::npos);
  auto v = run(drubbleBinary(), {"--version"});
  EXPECT_EQ(v.status, 0);
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(v.out.rfind("drubble ", 0), 0u) << v.out;
}

TEST(CommandLine, HeadlessRunStopsAfterItsTicksWithScreenshots) {
  testpaths::TempDir dir;
  auto a = dir.path() / "a.png", b = dir.path() / "b.png", c = dir.path() / "c.png";
  auto save = dir.path() / "save";
  // Each --screenshot takes a tick and a path joined by a colon, and the option may be repeated.
  auto r = run(drubbleBinary(), {"--headless", "--ticks", "40", "--seed", "7", "--save-dir", save.string(),
                                 "--screenshot", "20:" + a.string(), "--screenshot", "40:" + b.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string why;
  auto img = rt::BitmapData::loadPng(a.string(), 1, &why);
  ASSERT_TRUE(img) << why;
  EXPECT_EQ(img->width(), 620);
  EXPECT_EQ(img->height(), 410);
  ASSERT_TRUE(std::filesystem::exists(b));
  // The same seed and input give the same pictures.
  auto again = run(drubbleBinary(), {"--headless", "--ticks", "40", "--seed", "7", "--save-dir", save.string(),
                                     "--screenshot", "40:" + c.string()});
  ASSERT_EQ(again.status, 0) << again.err;
  // The first run also took a picture at tick 20, and the second started over the folder the first
  // had saved in. Equal bytes show that neither changes what tick 40 looks like.
  EXPECT_EQ(testpaths::readFile(b), testpaths::readFile(c));
}

TEST(CommandLine, BadInputScriptLineStopsWithItsNumber) {
  testpaths::TempDir dir;
  auto script = dir.path() / "in.txt";
  std::ofstream(script) << "# fine\n5 keydown SPACE\n6 wiggle\n";
  auto r = run(drubbleBinary(), {"--headless", "--ticks", "10", "--save-dir", dir.path().string(), "--input", script.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
}

TEST(CommandLine, AReplayOfARecordedSessionIsTheSameSession) {
  testpaths::TempDir dir;
  auto save = dir.path() / "save";
  auto script = dir.path() / "in.txt";
  std::ofstream(script) << "60 keydown SPACE\n95 keyup SPACE\n120 pointermove 300 200\n140 deactivate\n150 activate\n";
  // A first session leaves progress behind, so the recorded one starts from a stored record.
  ASSERT_EQ(run(drubbleBinary(), {"--headless", "--ticks", "30", "--save-dir", save.string()}).status, 0);
  auto rec = dir.path() / "run.rec";
  auto a = dir.path() / "a.png", b = dir.path() / "b.png";
  auto ea = dir.path() / "a.jsonl", eb = dir.path() / "b.jsonl";
  auto r1 = run(drubbleBinary(), {"--headless", "--ticks", "220", "--save-dir", save.string(), "--play", "--input",
                                  script.string(), "--record", rec.string(), "--events-out", ea.string(),
                                  "--screenshot", "220:" + a.string()});
  ASSERT_EQ(r1.status, 0) << r1.err;
  // Read after the recording and before the replay, so that any write by the replay to the
  // player's folder would show.
  std::string storeBefore = testpaths::readFile(save / "drubbleSO_11.json");
  // Gets no save folder, input script or --play: the starting progress and the input have to come
  // from the recording.
  auto r2 = run(drubbleBinary(), {"--headless", "--ticks", "220", "--replay", rec.string(), "--events-out", eb.string(),
                                  "--screenshot", "220:" + b.string()});
  ASSERT_EQ(r2.status, 0) << r2.err;
  EXPECT_EQ(testpaths::readFile(ea), testpaths::readFile(eb));
  // Two event files that both missed the run would also be equal, so this makes sure the game
  // screen was reached.
  EXPECT_NE(testpaths::readFile(ea).find("\"screen\":\"theGame\""), std::string::npos);
  EXPECT_EQ(testpaths::readFile(a), testpaths::readFile(b));
  // The replay played in a folder of its own: the player's progress is as it was.
  EXPECT_EQ(testpaths::readFile(save / "drubbleSO_11.json"), storeBefore);
}

TEST(CommandLine, AReplayGivesTheSameTraceAsTheRecordedSession) {
  testpaths::TempDir dir;
  auto script = dir.path() / "in.txt";
  // Climb, leap and fall back in, then dive.
  std::ofstream(script) << "40 keydown SPACE\n150 keyup SPACE\n200 keydown SPACE\n215 keyup SPACE\n";
  auto rec = dir.path() / "run.rec", ta = dir.path() / "a.trace", tb = dir.path() / "b.trace";
  auto r1 = run(drubbleBinary(), {"--headless", "--ticks", "300", "--save-dir", (dir.path() / "s").string(), "--play",
                                  "--input", script.string(), "--record", rec.string(), "--trace", ta.string()});
  ASSERT_EQ(r1.status, 0) << r1.err;
  auto r2 = run(drubbleBinary(), {"--headless", "--ticks", "300", "--replay", rec.string(), "--trace", tb.string()});
  ASSERT_EQ(r2.status, 0) << r2.err;
  std::string a = testpaths::readFile(ta);
  // Two empty traces would pass the comparison below.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, testpaths::readFile(tb));
  // Every line is one object of the run's state; reals read back as the same doubles.
  std::istringstream lines(a);
  std::string line;
  int n = 0;
  bool leftTheWater = false;
  while (std::getline(lines, line)) {
    auto j = nlohmann::ordered_json::parse(line);
    // The ordered type keeps the keys as they were read, so writing the parsed line out again must
    // give the same text, digits of reals included.
    ASSERT_EQ(j.dump(), line);
    for (const char* k : {"run", "t", "wx", "wy", "vx", "vy", "rot", "lives", "killed", "under", "wsd", "hit", "lost",
                          "roow", "dist", "coins", "toow", "head", "diff", "xPos", "yPos", "sections"})
      ASSERT_TRUE(j.contains(k)) << k;
    EXPECT_EQ(j["run"], 1);
    // Ticks of the run count up from 1 without gaps: the third line must have t equal to 3.
    EXPECT_EQ(j["t"], ++n);
    if (j["under"] == false) leftTheWater = true;
  }
  // The session lasts 300 ticks, part of which may pass before the run begins.
  EXPECT_GT(n, 200);
  EXPECT_TRUE(leftTheWater);
}

TEST(CommandLine, TheBotPlaysRunAfterRun) {
  testpaths::TempDir dir;
  auto events = dir.path() / "events.jsonl";
  auto r = run(drubbleBinary(), {"--headless", "--bot", "--ticks", "14000", "--seed", "31", "--save-dir",
                                 (dir.path() / "s").string(), "--events-out", events.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(testpaths::readFile(events));
  std::vector<std::string> screens;
  int coins = 0, splashes = 0;
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line);
    if (j.contains("screen")) screens.push_back(j["screen"]);
    // An event without a sound yields the empty default, so screen events are not counted.
    if (j.value("sound", "") == "coin") ++coins;
    if (j.value("sound", "") == "splash") ++splashes;
  }
  // Menu, a run, its results, and the next run started from the results screen.
  auto complete = std::find(screens.begin(), screens.end(), "complete");
  ASSERT_NE(complete, screens.end());
  EXPECT_EQ(screens.front(), "menu");
  // The search starts at the results screen, so the first run, which came before it, can't satisfy
  // the check.
  EXPECT_NE(std::find(complete, screens.end(), "theGame"), screens.end());
  EXPECT_GT(coins, 20);    // it takes coins
  EXPECT_GT(splashes, 0);  // and leaps now and then
}

TEST(CommandLine, ReplayRejectsWhatIsNotARecording) {
  testpaths::TempDir dir;
  auto bogus = dir.path() / "x.rec";
  // A valid line of an input script, to show that a script is not accepted as a recording.
  std::ofstream(bogus) << "3 keydown SPACE\n";
  auto r = run(drubbleBinary(), {"--headless", "--ticks", "5", "--replay", bogus.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("not a recording"), std::string::npos) << r.err;
  // A replay can't be combined with a seed on the command line.
  auto mixed = run(drubbleBinary(), {"--headless", "--replay", bogus.string(), "--seed", "3"});
  EXPECT_EQ(mixed.status, 2);
}

TEST(CommandLine, UnwritableScreenshotFails) {
  testpaths::TempDir dir;
  // The folders in this path are not created beforehand, so the picture has nowhere to go, and the
  // run must report that rather than end with status 0.
  auto r = run(drubbleBinary(), {"--headless", "--ticks", "3", "--save-dir", dir.path().string(), "--screenshot",
                                 "2:" + (dir.path() / "no/such/dir/x.png").string()});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("screenshot"), std::string::npos) << r.err;
}

}  // namespace

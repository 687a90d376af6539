// What the player sees of saving when it cannot be done: a second copy of the game on the same
// folder, a write that fails, a record that cannot be read, a replay over a folder of progress,
// and what the command line refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "game/Controller.h"
#include "hosts/common/PosixFiles.h"
#include "progress/PlibStats.h"
#include "promo/HouseAd.h"
#include "platform/services/Timer.h"
#include "sound/SoundController.h"
#include "support/GameHarness.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Collects the events that have a "save" key, whether the save succeeded or not, in the order they
// were written. json::parse throws on a line that is not whole JSON, so the tests call this after
// the game writing the file has been destroyed.
std::vector<json> saveEvents(const fs::path& events) {
  std::vector<json> out;
  std::istringstream lines(testpaths::readFile(events));
  for (std::string line; std::getline(lines, line);) {
    json j = json::parse(line);
    if (j.contains("save")) out.push_back(j);
  }
  return out;
}

// Captures what the game writes to stderr while it lives.
struct CapturedErr {
  // text comes before old because the initializer of old already hands text's buffer to std::cerr.
  // The destructor puts the old buffer back before text goes away. Only this process is captured;
  // tests that run the binary read the err of its result instead.
  std::stringstream text;
  std::streambuf* old = std::cerr.rdbuf(text.rdbuf());
  ~CapturedErr() { std::cerr.rdbuf(old); }
  size_t count(const std::string& s) const {
    size_t n = 0;
    const std::string t = text.str();
    // Moves on by one character after a match, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    for (size_t at = t.find(s); at != std::string::npos; at = t.find(s, at + 1)) ++n;
    return n;
  }
};

TEST(Saving, ASecondCopyOnTheSameFolderPlaysWithoutSavingAndSaysSoOnce) {
  testpaths::TempDir dir;
  { testgame::GameHarness first({}, dir.path().string()); ASSERT_TRUE(first.tickUntilScreen("menu")); }
  const std::string before = testpaths::readFile(dir.path() / "drubbleSO_11.json");
  int held = -1;  // the first copy, still running
  // Taken after the first game has been destroyed, so the folder is free and the test itself
  // becomes the holder. The second game runs in this same process and must still be refused.
  ASSERT_EQ(host::posixfiles::lockFolder(dir.path().string(), &held, nullptr), rt::Host::LockResult::Held);
  CapturedErr err;
  host::Options o;
  o.eventsOut = (dir.path() / "events.jsonl").string();
  {
    testgame::GameHarness second(o, dir.path().string());
    ASSERT_TRUE(second.tickUntilScreen("menu"));
    // Two changes give two refused saves, while the notice on stderr must appear once. That is why
    // the checks below expect one message but two events.
    second.sound().toggleMusic();
    second.sound().toggleSound();
  }
  // Released after the second game is gone, so that game finds the folder held for its whole life.
  host::posixfiles::unlockFolder(held);
  EXPECT_EQ(testpaths::readFile(dir.path() / "drubbleSO_11.json"), before);
  EXPECT_EQ(err.count("plays without saving"), 1u) << err.text.str();
  auto saves = saveEvents(o.eventsOut);
  ASSERT_EQ(saves.size(), 2u);
  for (auto& s : saves) {
    EXPECT_EQ(s["save"], false);
    EXPECT_NE(s["reason"].get<std::string>().find("another copy"), std::string::npos) << s.dump();
  }
}

TEST(Saving, AFailedSaveIsReportedAsOneWithItsReason) {
  testpaths::TempDir dir;
  host::Options o;
  o.eventsOut = (dir.path() / "events.jsonl").string();
  CapturedErr err;
  {
    testgame::GameHarness g(o, dir.path().string());
    ASSERT_TRUE(g.tickUntilScreen("menu"));
    // Armed once the menu is up, so the save that creates the record succeeds and the first toggle
    // meets the failure. The second toggle then saves normally, which gives the results true,
    // false, true.
    host::posixfiles::failNextWriteBeforeRename(true);
    g.sound().toggleMusic();
    g.sound().toggleMusic();
  }
  // Clears the hook so that it cannot reach a later test in the same process.
  host::posixfiles::failNextWriteBeforeRename(false);
  auto saves = saveEvents(o.eventsOut);
  ASSERT_EQ(saves.size(), 3u);  // the first creation, the failed one, the next one
  EXPECT_EQ(saves[0]["save"], true);
  EXPECT_EQ(saves[1]["save"], false);
  EXPECT_NE(saves[1]["reason"].get<std::string>().find("before the rename"), std::string::npos) << saves[1].dump();
  EXPECT_EQ(saves[2]["save"], true);
  EXPECT_FALSE(saves[2].contains("reason"));
  EXPECT_EQ(err.count("could not save progress"), 1u) << err.text.str();
}

TEST(Saving, ARecordThatCannotBeReadIsNotTakenForNoRecord) {
  testpaths::TempDir dir;
  // A folder under the record's name exists but cannot be read as a file. The folder inside it
  // keeps it from being removed as an empty one or replaced by a rename.
  fs::create_directories(dir.path() / "drubbleSO_11.json" / "inside");
  host::Options o;
  o.eventsOut = (dir.path() / "events.jsonl").string();
  CapturedErr err;
  {
    testgame::GameHarness g(o, dir.path().string());
    ASSERT_TRUE(g.tickUntilScreen("menu"));
    g.sound().toggleSound();
  }
  EXPECT_TRUE(fs::exists(dir.path() / "drubbleSO_11.json" / "inside"));
  // Unlike a record that was read and found broken, one that could not be read must not be moved
  // aside.
  EXPECT_FALSE(fs::exists(dir.path() / "drubbleSO_11.json.damaged-1"));
  EXPECT_NE(err.text.str().find("left as it is"), std::string::npos) << err.text.str();
  // Asks that no save succeeded; it also passes when none was attempted.
  for (auto& s : saveEvents(o.eventsOut)) EXPECT_EQ(s["save"], false) << s.dump();
}

TEST(Saving, TwoCopiesAtOnceOnOneFolderLeaveOneWholeRecord) {
  testpaths::TempDir dir;
  // Sized before the threads start, so each thread writes its own element and the vector never
  // reallocates under them.
  std::vector<testproc::Result> results(4);
  std::vector<std::thread> copies;
  for (size_t i = 0; i < results.size(); ++i)
    copies.emplace_back([&, i] {
      // i is captured by value because the loop goes on changing it while the threads run. The
      // copies differ in their seed and share the folder.
      results[i] = testproc::run(testproc::drubbleBinary(),
                                 {"--headless", "--bot", "--seed", std::to_string(i + 1), "--ticks", "700",
                                  "--save-dir", dir.path().string()});
    });
  for (auto& t : copies) t.join();
  // Counts the copies that were refused the folder. No lower bound is checked, since copies that
  // happen to run one after another can each hold it in turn.
  int told = 0;
  for (auto& r : results) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("cannot rename"), std::string::npos) << r.err;
    told += r.err.find("plays without saving") != std::string::npos;
  }
  EXPECT_LE(told, 3) << "at least one copy holds the folder";
  // Throws, and so fails the test, if the record is not whole JSON.
  auto rec = json::parse(testpaths::readFile(dir.path() / "drubbleSO_11.json"));
  EXPECT_TRUE(rec["gameData"].is_object());
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(Saving, AReplayNeverReplacesTheNamedFoldersRecord) {
  testpaths::TempDir dir;
  const fs::path save = dir.path() / "save", rec = dir.path() / "run.rec";
  // One run produces both things the test needs: a record in the save folder and a recording to
  // replay over it.
  auto r1 = testproc::run(testproc::drubbleBinary(), {"--headless", "--ticks", "60", "--play", "--save-dir",
                                                      save.string(), "--record", rec.string()});
  ASSERT_EQ(r1.status, 0) << r1.err;
  const std::string before = testpaths::readFile(save / "drubbleSO_11.json");
  auto r2 = testproc::run(testproc::drubbleBinary(),
                          {"--headless", "--ticks", "60", "--replay", rec.string(), "--save-dir", save.string()});
  EXPECT_EQ(r2.status, 2);
  EXPECT_NE(r2.err.find("never replaces"), std::string::npos) << r2.err;
  EXPECT_EQ(testpaths::readFile(save / "drubbleSO_11.json"), before);
  // Into an empty folder it plays, starting from the recording's progress.
  const fs::path fresh = dir.path() / "fresh";
  // The same command with another folder, which shows that the refusal above came from the record
  // already there and not from the recording.
  auto r3 = testproc::run(testproc::drubbleBinary(),
                          {"--headless", "--ticks", "60", "--replay", rec.string(), "--save-dir", fresh.string()});
  EXPECT_EQ(r3.status, 0) << r3.err;
  EXPECT_TRUE(json::parse(testpaths::readFile(fresh / "drubbleSO_11.json"))["gameData"].is_object());
}

TEST(Saving, BadFilesOnTheCommandLineExitWith2NamingTheOptionAndTheFile) {
  testpaths::TempDir dir;
  const std::string save = (dir.path() / "save").string();
  // Writes the file and returns its full path, so the table can create its files in place. The
  // temporary stream closes at the end of its statement, so the contents are complete before the
  // program starts.
  auto put = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir.path() / name, std::ios::binary) << text;
    return (dir.path() / name).string();
  };
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::string missing = (dir.path() / "missing.json").string();
  const std::vector<Case> cases = {
      {{"--settings", missing}, "--settings " + missing + ": "},
      {{"--settings", put("bad.json", "{\"houseAdBaseUrl\": 1}")}, "--settings "},
      {{"--input", dir.path().string()}, "--input " + dir.path().string() + ": "},
      {{"--input", missing}, "--input " + missing + ": "},
      {{"--replay", put("typed.rec", "{\"drubble\":1,\"seed\":5}\n")}, "not a recording"},
      {{"--replay", put("noseed.rec", "{\"drubble\":\"recording\",\"seed\":\"5\"}\n")}, "no seed"},
      {{"--replay", missing}, "--replay " + missing + ": "},
      {{"--input", put("nan.txt", "3 pointermove nan 4\n")}, "finite"},
      {{"--input", put("long.txt", "1 " + std::string(5u << 20, 'k') + "\n")}, "characters"},
      {{"--screenshot", "50:" + (dir.path() / "late.png").string()}, "--ticks 10"},
      {{"--events-out", (dir.path() / "no" / "such" / "e.jsonl").string()}, "--events-out "},
      {{"--trace", (dir.path() / "no" / "such" / "t.jsonl").string()}, "--trace "},
  };
  for (const Case& c : cases) {
    // The case's own arguments are added after these. The limit of 10 ticks is what makes a
    // screenshot at tick 50 impossible, and that case expects the message to name it.
    std::vector<std::string> args = {"--headless", "--ticks", "10", "--save-dir", save};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = testproc::run(testproc::drubbleBinary(), args);
    EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1] << ": " << r.err;
    // One line says it, however long the fault (an option's fault is followed by the usage).
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(first.find(c.said), std::string::npos) << r.err.substr(0, 300);
    // This bound matters for the input line with 5u << 20, or 5242880, characters: the message
    // must not repeat the line in full.
    EXPECT_LT(first.size(), 400u) << first.substr(0, 300);
  }
}

TEST(Saving, AFailedHouseAdFetchIsLoggedAtMostOnceAMinuteForEachAddress) {
  CapturedErr err;
  HouseAds ads;
  // The clock is set by hand, so the interval passes without waiting.
  rt::Clock::set(1000);
  ads.logFailure("https://ads.example/a.json", "HTTP status 500");
  ads.logFailure("https://ads.example/a.json", "HTTP status 500");
  ads.logFailure("https://ads.example/b.png", "picture of 9 x 99999 pixels is too large");
  // One millisecond short of the interval since the first failure, so this call must stay silent
  // even though its reason is new. At exactly the interval the next one is printed, which is why
  // "no answer" is expected once for this address.
  rt::Clock::set(1000 + HouseAd::FAILURELOGINTERVALMS - 1);
  ads.logFailure("https://ads.example/a.json", "no answer");
  rt::Clock::set(1000 + HouseAd::FAILURELOGINTERVALMS);
  ads.logFailure("https://ads.example/a.json", "no answer");
  ads.logFailure("http://x/\x1b[2Jcleared", "no answer");
  // Put back before the checks, so the fixed time does not carry over into other tests.
  rt::Clock::reset();
  EXPECT_EQ(err.count("house ad https://ads.example/a.json: HTTP status 500\n"), 1u) << err.text.str();
  EXPECT_EQ(err.count("house ad https://ads.example/a.json: no answer\n"), 1u) << err.text.str();
  EXPECT_EQ(err.count("house ad https://ads.example/b.png: picture of 9 x 99999"), 1u);
  EXPECT_EQ(err.count("\x1b"), 0u) << "the server's bytes are not printed raw";
}

}  // namespace

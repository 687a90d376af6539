// Leaving the game keeps what changed since the last save: the window closed, a signal to stop,
// Back on the menu, a page hidden. A run in progress is left as quitting it to the menu leaves it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "hosts/common/Signals.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "support/GameHarness.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

int saves(const fs::path& events) {
  int n = 0;
  std::istringstream lines(testpaths::readFile(events));
  for (std::string line; std::getline(lines, line);) n += json::parse(line).contains("save") ? 1 : 0;
  return n;
}

const ordered_json& shopOf(const ordered_json& file) { return file["gameData"]["savedStats"][1]; }

TEST(Leaving, SavesWhatChangedSinceTheLastSaveAndNothingElse) {
  testpaths::TempDir dir;
  host::Options o;
  o.eventsOut = (dir.path() / "events.jsonl").string();
  testgame::GameHarness g(o, dir.path().string());
  ASSERT_TRUE(g.started()) << g.startError();
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  g.ticks(5);
  g.app().flushLogs();
  const int before = saves(o.eventsOut);
  // Nothing changed: leaving writes nothing.
  g.app().leaving();
  EXPECT_EQ(saves(o.eventsOut), before);
  // A purchase (the balance spent, an add-on owned) the results screen has not saved yet.
  g.shop().totalCoins = 4321;
  g.shop().ownedAddOns[2] = true;
  g.app().leaving();
  EXPECT_EQ(saves(o.eventsOut), before + 1);
  const ordered_json file = g.storeFile();
  EXPECT_EQ(shopOf(file)["coinsToSpend"], 4321);
  EXPECT_EQ(shopOf(file)["ownedAddOns"][2], true);
  // Said once: leaving again finds nothing new.
  g.app().leaving();
  EXPECT_EQ(saves(o.eventsOut), before + 1);
}

TEST(Leaving, ARunInProgressIsLeftAsQuittingToTheMenuLeavesIt) {
  testpaths::TempDir dir;
  host::Options o;
  o.play = true;
  testgame::GameHarness g(o, dir.path().string());
  ASSERT_TRUE(g.started()) << g.startError();
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.ticks(30);
  const int balance = g.shop().totalCoins;
  // The run's coins are the run's until it ends; a mission met on the way is the player's.
  g.run().coins = 77;
  ASSERT_FALSE(g.stats().missionsAccomplished[size_t(PlibStats::SOMERSAULT - 1)]);
  g.stats().awardMission(PlibStats::SOMERSAULT);
  g.app().leaving();
  const ordered_json file = g.storeFile();
  EXPECT_EQ(shopOf(file)["coinsToSpend"], balance);
  EXPECT_EQ(file["gameData"]["savedStats"][0]["missionsAccomplished"][PlibStats::SOMERSAULT - 1], true);
}

TEST(Leaving, ASignalEndsAHeadlessRunAfterItsTick) {
  testpaths::TempDir dir;
  testgame::GameHarness g({}, dir.path().string());
  ASSERT_TRUE(g.started()) << g.startError();
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  const long long at = g.app().tickNumber();
  host::signals::catchLeaving();
  ASSERT_EQ(::raise(SIGHUP), 0);
  // No tick limit: only the signal ends it.
  EXPECT_EQ(g.host().run(), 0);
  EXPECT_EQ(g.app().tickNumber(), at);
  EXPECT_EQ(host::signals::leaving(), SIGHUP);
  host::signals::forget();
}

// A headless copy of the game running until told to stop, stopped by each of the signals that ask
// it to leave: it ends as asked, with its record whole and nothing half written left behind.
TEST(Leaving, EachLeavingSignalEndsTheGameWithItsRecordWhole) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    testpaths::TempDir dir;
    const fs::path save = dir.path() / "save", events = dir.path() / "events.jsonl";
    std::vector<std::string> args = {testproc::drubbleBinary(), "--headless", "--bot", "--seed", "7", "--save-dir",
                                     save.string(), "--events-out", events.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Until the autopilot's first run is under way (a save made at the menu before it).
    bool running = false;
    for (int i = 0; i < 3000 && !running; ++i) {
      running = testpaths::readFile(events).find("\"screen\":\"theGame\"") != std::string::npos;
      if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(running);
    ASSERT_EQ(::kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    ordered_json rec;
    ASSERT_NO_THROW(rec = ordered_json::parse(testpaths::readFile(save / "drubbleSO_11.json")));
    EXPECT_TRUE(rec["gameData"].is_object());
    for (auto& e : fs::directory_iterator(save))
      EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

}  // namespace

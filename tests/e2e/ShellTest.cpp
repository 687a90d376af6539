#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/Controller.h"
#include "game/Main.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "panels/GamePanel.h"
#include "platform/audio/Mixer.h"
#include "platform/services/Analytics.h"
#include "platform/services/Links.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "sound/SoundController.h"
#include "support/GameHarness.h"

namespace {

using nlohmann::ordered_json;
using testgame::GameHarness;

// Only entries equal to the whole text count, so "/menu" does not match a longer path. The int
// result compares with plain literals without a signedness mismatch.
int count(const std::vector<std::string>& v, const std::string& what) { return int(std::count(v.begin(), v.end(), what)); }

// Starts the game and waits for the menu.
struct AtMenu : GameHarness {
  explicit AtMenu(host::Options o = {}, std::string dir = {}) : GameHarness(std::move(o), std::move(dir)) {
    EXPECT_TRUE(started()) << startError();
    EXPECT_TRUE(tickUntilScreen("menu"));
    ticks(2);
  }
  // Waits until the transition has come to rest again.
  void settle() {
    tickUntil([&] { return transitionResting(); });
  }
  // The Back key, then the screen it leads to once the transition rests.
  void backTo(const std::string& expect) {
    back();
    ASSERT_TRUE(tickUntilScreen(expect)) << "Back led to " << screen();
    settle();
  }
  // The results screen without a run: no player's path leads there, but the screen must cope.
  void resultsWithoutARun() {
    controller().transition()->goTo("complete");
    ASSERT_TRUE(tickUntilScreen("complete"));
    settle();
  }
  void go(const std::string& path, const std::string& expect) {
    ASSERT_TRUE(click(path)) << path;
    ASSERT_TRUE(tickUntilScreen(expect)) << path << " led to " << screen();
    settle();
  }
};

TEST(Shell, FirstStartWritesTheWholeRecord) {
  AtMenu g;
  ordered_json file = g.storeFile();
  ASSERT_TRUE(file.is_object());
  ordered_json rec = file["gameData"];
  // ordered_json keeps the order of the file, so this comparison checks the order of the fields as
  // well as their names.
  std::vector<std::string> keys;
  for (auto& [k, v] : rec.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"soundOn", "musicOn", "levelsUnlocked", "levelScores", "levelMedals", "savedStats"}));
  EXPECT_EQ(rec["soundOn"], true);
  EXPECT_EQ(rec["musicOn"], true);
  for (const char* k : {"levelsUnlocked", "levelScores", "levelMedals"}) ASSERT_EQ(rec[k].size(), 33u) << k;
  for (int i = 0; i < 33; ++i) {
    // The expected value is true for i = 0 and false for 1 to 32: a new player has the first level
    // only.
    EXPECT_EQ(rec["levelsUnlocked"][i], i == 0);
    // The type is checked separately because 0 and 0.0 compare equal in this JSON library.
    EXPECT_TRUE(rec["levelScores"][i].is_number_integer());
    EXPECT_EQ(rec["levelScores"][i], 0);
    EXPECT_EQ(rec["levelMedals"][i], 0);
  }
  ASSERT_EQ(rec["savedStats"].size(), 2u);
  EXPECT_EQ(rec["savedStats"][0]["totalCoins"], 0);
  EXPECT_EQ(rec["savedStats"][0]["missionsAccomplished"].size(), 50u);
  EXPECT_TRUE(rec["savedStats"][1].is_object());
}

TEST(Shell, ASecondProcessRestoresStatisticsShopAndSwitches) {
  testpaths::TempDir dir;
  {
    AtMenu first({}, dir.path().string());
    first.stats().updateStats(1234, 5678);
    first.stats().awardMission(PlibStats::SOMERSAULT);
    first.shop().totalCoins = 777;
    first.sound().toggleSound();  // saves
    first.sound().toggleMusic();  // saves
  }
  // Something only this record has, to see the level arrays come back untouched.
  auto path = dir.path() / "drubbleSO_11.json";
  ordered_json file = ordered_json::parse(std::ifstream(path));
  file["gameData"]["levelScores"][5] = 42;
  std::ofstream(path) << file.dump();

  AtMenu second({}, dir.path().string());
  EXPECT_EQ(second.stats().totalCoins, 1234);
  EXPECT_EQ(second.stats().bestDistance, 5678);
  EXPECT_TRUE(second.stats().missionsAccomplished[PlibStats::SOMERSAULT - 1]);
  EXPECT_EQ(second.shop().totalCoins, 777);
  EXPECT_FALSE(second.sound().soundOn);
  EXPECT_FALSE(second.sound().musicOn);
  // The switches show their off marks.
  auto soundOff = second.find("soundButton/onOffDisplay");
  auto musicOff = second.find("musicButton/onOffDisplay");
  ASSERT_TRUE(soundOff && musicOff);
  EXPECT_TRUE(soundOff->visible());
  EXPECT_TRUE(musicOff->visible());
  // With music off nothing is heard at the menu.
  EXPECT_EQ(count(rt::Mixer::instance().playLog(), "tune1"), 0);
  second.sound().toggleSound();
  EXPECT_EQ(second.storeFile()["gameData"]["levelScores"][5], 42);
}

TEST(Shell, ReturningToTheMenuReportsItAndRestartsTheTuneButLoadsNothingAgain) {
  AtMenu g;
  auto* soundsClip = g.sound().soundsClip.get();
  auto* game = g.controller().main;
  std::filesystem::remove(g.storePath());  // a reload would now make a fresh record
  g.stats().updateStats(5, 5);
  for (int visit = 0; visit < 3; ++visit) {
    g.go("missionsBut", "missions");
    g.backTo("menu");
  }
  auto& views = rt::Analytics::client().views();
  EXPECT_EQ(count(views, "/menu"), 4);
  EXPECT_EQ(count(rt::Mixer::instance().playLog(), "tune1"), 4);
  EXPECT_EQ(g.sound().soundsClip.get(), soundsClip);
  EXPECT_EQ(g.controller().main, game);
  EXPECT_EQ(g.stats().totalCoins, 5);  // not reloaded from the (now missing) store
}

TEST(Shell, BackKeyOnEachScreen) {
  testpaths::TempDir dir;
  auto settings = dir.path() / "settings.json";
  std::ofstream(settings) << R"({"moreGamesBaseUrl": "https://games.example"})";
  host::Options o;
  o.settingsFile = settings.string();
  o.eventsOut = (dir.path() / "events.jsonl").string();
  AtMenu g(o);
  g.back();
  g.ticks(1);
  ASSERT_EQ(rt::Links::opened().size(), 1u);
  EXPECT_EQ(rt::Links::opened()[0], "https://games.example/a/websites/android/moregames/exit.php");
  // The game leaves after opening the exit page; headless plays on.
  EXPECT_EQ(g.host().quitRequests(), 1);
  EXPECT_EQ(g.screen(), "menu");
  {
    std::ifstream in(o.eventsOut);
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);) {
      auto j = ordered_json::parse(line);
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() == "link" || it.key() == "quit") keys.push_back(it.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"link", "quit"}));
  }

  g.go("missionsBut", "missions");
  g.backTo("menu");
  g.resultsWithoutARun();
  g.go("gameEndScreen/toShopButton", "shop");
  g.backTo("complete");
  g.go("gameEndScreen/missionsButton/missionsBut", "missions");
  g.backTo("complete");
  g.backTo("menu");

  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
  g.back();
  g.ticks(12);
  EXPECT_TRUE(g.run().gamePaused);
  EXPECT_TRUE(g.run().panelOpen);
  auto panel = g.run().inGamePanel.lock();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->currentFrame(), GamePanel::OPEN_REST_FRAME);
  EXPECT_EQ(panel->panelContent()->currentFrameLabel(), "paused");
  // Back again while the paused page is open resumes the run, as its close button does.
  g.back();
  g.ticks(30);
  EXPECT_EQ(panel->currentFrame(), GamePanel::CLOSED_FRAME);
  EXPECT_FALSE(g.run().gamePaused);
  EXPECT_EQ(g.screen(), "theGame");
  // Only Back on the menu asks to leave.
  EXPECT_EQ(g.host().quitRequests(), 1);
}

TEST(Shell, BackOnTheMenuLeavesEvenWithNoExitPage) {
  AtMenu g;
  g.back();
  g.ticks(1);
  EXPECT_TRUE(rt::Links::opened().empty());
  EXPECT_EQ(g.host().quitRequests(), 1);
}

TEST(Shell, ThePauseKeyPausesARunAndNothingElse) {
  AtMenu g;
  g.key(rt::keys::PAUSE);
  g.ticks(20);
  EXPECT_EQ(g.screen(), "menu");
  EXPECT_FALSE(g.run().panelOpen);
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
  EXPECT_FALSE(g.run().gamePaused);
  g.key(rt::keys::PAUSE);
  g.ticks(12);
  EXPECT_TRUE(g.run().gamePaused);
  auto panel = g.run().inGamePanel.lock();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->panelContent()->currentFrameLabel(), "paused");
  EXPECT_EQ(g.host().quitRequests(), 0);
}

TEST(Shell, DeactivatingARunPausesItAndStopsTheMusic) {
  AtMenu g;
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
  rt::Mixer::instance().clearLog();
  g.stage().setActive(false);
  g.ticks(12);
  EXPECT_TRUE(g.run().gamePaused);
  EXPECT_TRUE(g.run().panelOpen);
  EXPECT_EQ(g.sound().currentMusicID, "");
  g.stage().setActive(true);
  g.ticks(2);
  EXPECT_EQ(count(rt::Mixer::instance().playLog(), "tune1"), 1);
  EXPECT_TRUE(g.run().gamePaused);  // resumed only by the panel's close button
  // The close button resumes it once the panel has closed.
  ASSERT_TRUE(g.click("inGamePanel/panelContent/closeButton") || g.click("inGamePanel/panelContent/resumeButton"));
  g.ticks(20);
  EXPECT_FALSE(g.run().gamePaused);
  EXPECT_FALSE(g.run().panelOpen);
}

TEST(Shell, TwoTransitionsBeforeTheMidPointReachOnlyTheSecondLabel) {
  AtMenu g;
  int firstRan = 0, secondRan = 0;
  g.controller().transition()->goTo("shop", [&] { ++firstRan; });
  g.ticks(3);
  g.controller().transition()->goTo("missions", [&] { ++secondRan; });
  std::vector<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    g.ticks(1);
    if (seen.empty() || seen.back() != g.screen()) seen.push_back(g.screen());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"menu", "missions"}));
  EXPECT_EQ(firstRan, 0);
  EXPECT_EQ(secondRan, 1);
  EXPECT_EQ(g.controller().transition()->currentFrame(), Transitioner::REST_FRAME);
}

TEST(Shell, RepeatedPauseRequestsOpenOnePanel) {
  AtMenu g;
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
  int opened = 0;
  auto panel = g.run().inGamePanel.lock();
  ASSERT_TRUE(panel);
  panel->addFrameScript(2, [&] { ++opened; });
  ASSERT_TRUE(g.click("pauseButton"));
  g.back();
  g.stage().setActive(false);
  g.run().pauseGame();
  g.ticks(15);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(g.run().gamePaused);
  // Help does not open over it, and never pauses on its own.
  g.run().inGameHelp();
  EXPECT_EQ(panel->panelContent()->currentFrameLabel(), "paused");
}

TEST(Shell, SpaceStartsARunOnlyWhileThePlayButtonIsOnTheStage) {
  AtMenu g;
  g.go("missionsBut", "missions");
  g.key(Key::SPACE);
  g.ticks(30);
  EXPECT_EQ(g.screen(), "missions");
  g.backTo("menu");
  g.key(Key::SPACE);
  EXPECT_TRUE(g.tickUntilScreen("theGame", 30));
}

TEST(Shell, APurchaseReachesTheStoreOnlyWithTheNextSave) {
  AtMenu g;
  g.resultsWithoutARun();
  g.go("gameEndScreen/toShopButton", "shop");
  g.shop().totalCoins = 5000;
  const int item = 16;  // a world upgrade the balance can pay for
  g.shop().shopItemClicked(item);  // select, then buy
  g.shop().buyItem();
  ASSERT_TRUE(g.shop().getOwned(item));
  ordered_json before = g.storeFile()["gameData"]["savedStats"][1];
  EXPECT_EQ(before, g.storeFile()["gameData"]["savedStats"][1]);
  EXPECT_NE(before, g.shop().getShopSaveObject());
  g.back();
  ASSERT_TRUE(g.tickUntilScreen("complete"));
  EXPECT_EQ(g.storeFile()["gameData"]["savedStats"][1], g.shop().getShopSaveObject());
}

// Going to the background while the panel is up or on its way out: the run must end up waiting on
// the paused page, not running behind help or resuming behind a closing panel.
struct BackgroundCase {
  // Printed in failures, turned into the test's name, and compared in the test body: "missions
  // page" is the one case that expects the missions page, so renaming it changes the expected
  // result.
  const char* name;
  // Brings the panel into its state; called 40 ticks into the run.
  void (*setUp)(AtMenu&);
};

// Three ticks after a click catch the panel while it is still moving; 15 or 40 let it come to rest
// first. The lambdas capture nothing, which lets them convert to the plain function pointer.
const BackgroundCase backgroundCases[] = {
    {"help open", [](AtMenu& g) {
       ASSERT_TRUE(g.click("helpButton"));
       g.ticks(40);
     }},
    {"help opening", [](AtMenu& g) {
       ASSERT_TRUE(g.click("helpButton"));
       g.ticks(3);
     }},
    {"help closing", [](AtMenu& g) {
       ASSERT_TRUE(g.click("helpButton"));
       g.ticks(15);
       ASSERT_TRUE(g.click("inGamePanel/panelContent/closeButton"));
       g.ticks(3);
     }},
    {"resume closing", [](AtMenu& g) {
       ASSERT_TRUE(g.click("pauseButton"));
       g.ticks(15);
       ASSERT_TRUE(g.click("inGamePanel/panelContent/resumeButton"));
       g.ticks(3);
     }},
    {"missions page", [](AtMenu& g) {
       ASSERT_TRUE(g.click("pauseButton"));
       g.ticks(15);
       ASSERT_TRUE(g.click("inGamePanel/panelContent/missionsBut"));
       g.ticks(3);
     }},
};

// GoogleTest finds this by argument lookup, so it must stay in the type's namespace. Without it a
// failure would show the struct as raw bytes.
void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

class BackgroundWithPanel : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundWithPanel, LeavesTheRunWaitingOnThePausedPage) {
  AtMenu g;
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
  g.ticks(40);
  GetParam().setUp(g);
  if (::testing::Test::HasFatalFailure()) return;
  g.stage().setActive(false);
  g.ticks(30);
  const double distance = g.run().distance;
  g.ticks(500);
  EXPECT_EQ(g.screen(), "theGame");
  EXPECT_TRUE(g.run().gamePaused);
  EXPECT_EQ(g.run().distance, distance) << "the run went on in the background";
  auto panel = g.run().inGamePanel.lock();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(g.run().panelOpen);
  EXPECT_EQ(panel->currentFrame(), GamePanel::OPEN_REST_FRAME);
  const std::string page = panel->panelContent()->currentFrameLabel();
  EXPECT_EQ(page, std::string(GetParam().name) == "missions page" ? "missions" : "paused");
  // Back with the player: the panel's own buttons resume the run.
  g.stage().setActive(true);
  if (page == "missions") {
    ASSERT_TRUE(g.click("inGamePanel/panelContent/back"));
  }
  g.ticks(2);
  ASSERT_TRUE(g.click("inGamePanel/panelContent/resumeButton"));
  g.ticks(20);
  EXPECT_FALSE(g.run().gamePaused);
  EXPECT_FALSE(g.run().panelOpen);
  g.ticks(10);
  EXPECT_GT(g.run().distance, distance);
}

INSTANTIATE_TEST_SUITE_P(Shell, BackgroundWithPanel, ::testing::ValuesIn(backgroundCases),
                         [](const auto& info) {
                           // Test names may hold letters, digits and underscores, so "help open"
                           // becomes "help_open". The results must also differ from each other.
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

// "Quit to Menu" closes the panel with the quit as its last step; nothing pressed or happening
// while it closes may take the panel back and lose the quit.
struct QuitInterruption {
  const char* name;
  void (*interrupt)(AtMenu&);
};

const QuitInterruption quitInterruptions[] = {
    {"back key", [](AtMenu& g) { g.back(); }},
    // What the help and pause buttons do (the closing panel lies over the buttons themselves).
    {"help request", [](AtMenu& g) { g.run().inGameHelp(); }},
    {"pause request", [](AtMenu& g) { g.run().pauseGame(); }},
    {"background", [](AtMenu& g) { g.stage().setActive(false); }},
};

void PrintTo(const QuitInterruption& c, std::ostream* os) { *os << c.name; }

class QuitWhileClosing : public ::testing::TestWithParam<QuitInterruption> {};

TEST_P(QuitWhileClosing, StillReachesTheMenu) {
  AtMenu g;
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
  ASSERT_TRUE(g.click("pauseButton"));
  g.ticks(15);
  ASSERT_TRUE(g.click("inGamePanel/panelContent/menuButton"));
  for (int at : {2, 9}) {  // early in the closing animation, and just before its last step
    g.ticks(at == 2 ? 2 : 7);
    GetParam().interrupt(g);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_TRUE(g.tickUntilScreen("menu", 60)) << "stayed on " << g.screen();
  // The next run starts with a working pause.
  g.stage().setActive(true);
  g.settle();
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.settle();
  g.back();
  g.ticks(12);
  EXPECT_TRUE(g.run().gamePaused);
  EXPECT_TRUE(g.run().panelOpen);
}

INSTANTIATE_TEST_SUITE_P(Shell, QuitWhileClosing, ::testing::ValuesIn(quitInterruptions),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

}  // namespace

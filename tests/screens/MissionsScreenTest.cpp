#include "game/Main.h"
#include "panels/GamePanel.h"
#include "progress/MissionDisplayClipClass.h"
#include "progress/PlibStats.h"
#include "ScreensFixture.h"

namespace {

using screenstest::Game;
using screenstest::fadedArtFullTexts;

// Every line of a list: its text and whether it shows as done.
void expectLines(Game& g, const std::string& list, const std::array<bool, PlibStats::FLAGCOUNT>& done) {
  for (int n = 1; n <= PlibStats::MISSIONCOUNT; ++n) {
    SCOPED_TRACE(n);
    auto line = g.get(list + "/_" + std::to_string(n));
    ASSERT_TRUE(line);
    EXPECT_EQ(g.text(list + "/_" + std::to_string(n) + "/missionDisplay"), PlibStats::missionTexts[size_t(n - 1)]);
    // An unfinished line keeps its faded art; its text is drawn at full opacity all the same.
    EXPECT_EQ(fadedArtFullTexts(*line, done[size_t(n - 1)] ? 1.0 : MissionDisplayClipClass::NOT_DONE_ALPHA), "") << n;
  }
}

TEST(MissionsScreen, FirstLaunchShowsNoneDoneAndEveryLineFaded) {
  Game g;
  g.press("missionsBut", "missions");
  EXPECT_EQ(g.text("missionsScreenHolder/missionCount"), "0/49 Complete");
  // The empty braces make an array with every flag false, so each line is expected at the faded
  // alpha.
  expectLines(g, "missionsScreenHolder", {});
}

TEST(MissionsScreen, ShowsWhatIsDoneAtEachVisit) {
  Game g;
  g.stats().awardMission(PlibStats::TRAVEL1K);
  g.stats().awardMission(PlibStats::EVADE3TENTIES);
  g.stats().awardMission(PlibStats::TRIPLESOMERSAULT);
  g.press("missionsBut", "missions");
  EXPECT_EQ(g.text("missionsScreenHolder/missionCount"), "3/49 Complete");
  expectLines(g, "missionsScreenHolder", g.stats().missionsAccomplished);

  // Done while the list is away: the next visit shows it.
  g.press("missionsScreenHolder/back", "menu");
  g.stats().awardMission(PlibStats::STEALAPEARL);
  g.press("missionsBut", "missions");
  EXPECT_EQ(g.text("missionsScreenHolder/missionCount"), "4/49 Complete");
  EXPECT_EQ(fadedArtFullTexts(*g.get("missionsScreenHolder/_46"), 1.0), "");
  expectLines(g, "missionsScreenHolder", g.stats().missionsAccomplished);
}

TEST(MissionsScreen, AllDoneShows49Of49) {
  Game g;
  for (int n = 1; n <= PlibStats::MISSIONCOUNT; ++n) g.stats().awardMission(n);
  g.press("missionsBut", "missions");
  EXPECT_EQ(g.text("missionsScreenHolder/missionCount"), "49/49 Complete");
  expectLines(g, "missionsScreenHolder", g.stats().missionsAccomplished);
}

TEST(MissionsScreen, BackButtonAndBackKeyLeadWhereTheListWasOpenedFrom) {
  Game g;
  g.press("missionsBut", "missions");
  g.press("missionsScreenHolder/back", "menu");
  g.finishRun(50, 1);
  g.press("gameEndScreen/missionsButton/missionsBut", "missions");
  g.press("missionsScreenHolder/back", "complete");
  g.press("gameEndScreen/missionsButton/missionsBut", "missions");
  g.back();
  EXPECT_TRUE(g.tickUntilScreen("complete"));
  g.settle();
  // The run's results came first; the menu's missions after it still go back to the menu.
  g.back();
  EXPECT_TRUE(g.tickUntilScreen("menu"));
  g.settle();
  g.press("missionsBut", "missions");
  g.back();
  EXPECT_TRUE(g.tickUntilScreen("menu"));
}

TEST(MissionsScreen, ThePausePanelShowsTheSameList) {
  Game g;
  g.stats().awardMission(PlibStats::COLLECT100COINS);
  g.stats().awardMission(PlibStats::KILLEDBYMINE);
  g.goTo("theGame");
  g.run().pauseGame();
  g.ticks(12);
  ASSERT_TRUE(g.click("inGamePanel/panelContent/missionsBut"));
  auto content = g.get("inGamePanel/panelContent");
  ASSERT_TRUE(content);
  EXPECT_EQ(content->currentFrameLabel(), "missions");
  expectLines(g, "inGamePanel/panelContent", g.stats().missionsAccomplished);
  // Its back button returns to the paused page; the run stays paused.
  ASSERT_TRUE(g.click("inGamePanel/panelContent/back"));
  EXPECT_EQ(content->currentFrameLabel(), "paused");
  EXPECT_TRUE(g.run().gamePaused);
  EXPECT_EQ(g.screen(), "theGame");
}

}  // namespace

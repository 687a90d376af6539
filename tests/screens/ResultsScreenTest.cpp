#include <filesystem>
#include <fstream>

#include "platform/display/Bitmap.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "screens/NewsPhoto.h"
#include "ScreensFixture.h"
#include "progress/Missions.h"

namespace {

using screenstest::Game;

void finishRun(Game& g, double metres, int coins) { g.finishRun(metres, coins); }

struct RunFigures {
  double metres;
  int coins;
  const char* distanceShown;
  const char* coinsShown;
};

TEST(ResultsScreen, ShowsTheFinishedRunsDistanceWithSeparatorsAndItsCoinsPlain) {
  const RunFigures cases[] = {
      {15000, 87, "15,000m", "87"},
      {15000.9, 87, "15,000m", "87"},  // whole metres are banked
      {0, 0, "0m", "0"},
      {999, 1000, "999m", "1000"},
      {1234567, 25000, "1,234,567m", "25000"},
  };
  Game g;
  for (const RunFigures& c : cases) {
    SCOPED_TRACE(c.distanceShown);
    finishRun(g, c.metres, c.coins);
    EXPECT_EQ(g.text("gameEndScreen/distance/distance"), c.distanceShown);
    EXPECT_EQ(g.text("gameEndScreen/distance/coins"), c.coinsShown);
  }
}

TEST(ResultsScreen, CountTextLetsPressesThroughToTheMissionsButton) {
  Game g;
  PlibStats::awardMission(PlibStats::TRAVEL1K);
  PlibStats::awardMission(PlibStats::SOMERSAULT);
  finishRun(g, 1200, 5);
  EXPECT_EQ(g.text("gameEndScreen/missionsButton/missions"), "2/49 Complete");
  auto count = g.find("gameEndScreen/missionsButton/missions");
  ASSERT_TRUE(count);
  EXPECT_FALSE(count->mouseEnabled());
  // The pointer never stops on the text: presses go to whatever lies beneath it.
  rt::Rect b = count->getBounds(nullptr);
  for (double x = b.x + 2; x < b.x + b.width; x += 6)
    for (double y = b.y + 2; y < b.y + b.height; y += 6) EXPECT_NE(g.stage().hitTarget(x, y), count.get()) << x << "," << y;
  // The button beside it leads to the missions.
  g.press("gameEndScreen/missionsButton/missionsBut", "missions");
}

TEST(ResultsScreen, ShowsTheLatestMissionEvenFromAnEarlierRun) {
  Game g;
  finishRun(g, 10, 1);
  EXPECT_EQ(g.get("gameEndScreen/lastMission")->currentFrame(), 1);  // none since launch

  game::awardMission(PlibStats::STEALAPEARL);
  finishRun(g, 10, 1);
  EXPECT_EQ(g.get("gameEndScreen/lastMission")->currentFrame(), PlibStats::STEALAPEARL + 1);

  // A run that earns nothing new keeps showing it.
  g.goTo("theGame");
  finishRun(g, 10, 1);
  EXPECT_EQ(g.get("gameEndScreen/lastMission")->currentFrame(), PlibStats::STEALAPEARL + 1);
}

// The stored record of an earlier launch, with a last run of 4321 m and 56 coins.
void writeStoredRecord(const std::filesystem::path& dir) {
  std::filesystem::path file = dir / "drubbleSO_11.json";
  {
    Game first({}, dir.string());
    PlibStats::updateStats(56, 4321);
    PlibStats::awardMission(PlibStats::TRAVEL1K);
    Controller::saveGameRecord();
  }
  ASSERT_TRUE(std::filesystem::exists(file));
}

TEST(ResultsScreen, BeforeAnyRunShowsTheStoredLastRunAndNoPhoto) {
  testpaths::TempDir dir;
  writeStoredRecord(dir.path());
  Game g({}, dir.path().string());
  ASSERT_FALSE(DrubbleMain::photoForPaper);
  // The photo area as the art draws it, before the results screen is up: taken from the shop's
  // way back, which is how a player reaches it without a run.
  g.goTo("shop");
  g.press("shopscreencontainer/back", "complete");
  EXPECT_EQ(g.text("gameEndScreen/distance/distance"), "4,321m");
  EXPECT_EQ(g.text("gameEndScreen/distance/coins"), "56");
  EXPECT_EQ(g.text("gameEndScreen/missionsButton/missions"), "1/49 Complete");
  EXPECT_EQ(g.get("gameEndScreen/lastMission")->currentFrame(), 1);
  auto holder = g.get<rt::DisplayObjectContainer>("gameEndScreen/photo/photoContainer");
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->numChildren(), 0);
  EXPECT_FALSE(NewsPhoto::photoView());
  // What shows there is the frame's own empty area, not a black photo.
  const rt::Point mid = holder->localToGlobal({DrubbleMain::PHOTOWIDTH / 2.0, DrubbleMain::PHOTOHEIGHT / 2.0});
  EXPECT_NE(g.pixelOnScreen(int(mid.x), int(mid.y)), 0xFF000000u);
}

TEST(ResultsScreen, VeryFirstLaunchShowsZeroes) {
  Game g;
  g.goTo("missions");
  g.press("missionsScreenHolder/back", "complete");
  EXPECT_EQ(g.text("gameEndScreen/distance/distance"), "0m");
  EXPECT_EQ(g.text("gameEndScreen/distance/coins"), "0");
  EXPECT_EQ(g.text("gameEndScreen/missionsButton/missions"), "0/49 Complete");
  EXPECT_EQ(g.get("gameEndScreen/lastMission")->currentFrame(), 1);
}

// The middle of the photo on the view.
rt::Point photoCentre(Game& g) {
  auto holder = g.find("gameEndScreen/photo/photoContainer");
  return holder->localToGlobal({DrubbleMain::PHOTOWIDTH / 2.0, DrubbleMain::PHOTOHEIGHT / 2.0});
}

TEST(ResultsScreen, PhotoIsShownSmoothedInItsFrameAndStaysUntilTheNextSnap) {
  Game g;
  // The first run of the launch dies before its first snap: its photo is black.
  finishRun(g, 20, 0);
  const rt::Point mid = photoCentre(g);
  ASSERT_TRUE(DrubbleMain::photoForPaper);
  auto view = NewsPhoto::photoView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->bitmapData(), DrubbleMain::photoForPaper);
  EXPECT_TRUE(view->smoothing());
  EXPECT_EQ(view->parent(), g.find("gameEndScreen/photo/photoContainer").get());
  EXPECT_EQ(view->x(), 0);
  EXPECT_EQ(view->y(), 0);
  EXPECT_EQ(g.pixelOnScreen(int(mid.x), int(mid.y)), 0xFF000000u);

  // A later run snaps (here: a plain colour), and the next results screen shows it.
  g.goTo("theGame");
  auto photo = DrubbleMain::photoForPaper;
  DrubbleMain::photoForPaper->fillRect(DrubbleMain::photoForPaper->rect(), 0xFF20C040);
  finishRun(g, 2000, 30);
  EXPECT_EQ(g.pixelOnScreen(int(mid.x), int(mid.y)), 0xFF20C040u);

  // The run after dies before its first snap: the previous photo is still there, also after a
  // visit to the shop.
  finishRun(g, 30, 0);
  EXPECT_EQ(DrubbleMain::photoForPaper, photo);
  EXPECT_EQ(g.pixelOnScreen(int(mid.x), int(mid.y)), 0xFF20C040u);
  g.goTo("shop");
  g.press("shopscreencontainer/back", "complete");
  EXPECT_EQ(g.pixelOnScreen(int(mid.x), int(mid.y)), 0xFF20C040u);
  // One view of the photo, moved to the screen that is up.
  auto holder = g.get<rt::DisplayObjectContainer>("gameEndScreen/photo/photoContainer");
  ASSERT_EQ(holder->numChildren(), 1);
  EXPECT_EQ(holder->getChildAt(0), NewsPhoto::photoView());
}

TEST(ResultsScreen, PhotoClipRestsOnItsFirstFrame) {
  Game g;
  g.goTo("complete");
  auto photo = g.get("gameEndScreen/photo");
  ASSERT_TRUE(photo);
  EXPECT_FALSE(photo->isPlaying());
  EXPECT_EQ(photo->currentFrame(), 1);
}

TEST(ResultsScreen, ShopButtonShowsTheBalanceAndFollowsIt) {
  Game g;
  PlibShop::totalCoins = 1000;
  finishRun(g, 100, 87);
  EXPECT_EQ(g.text("gameEndScreen/toShopButton/cashDisp/coins"), "1087");
  PlibShop::totalCoins = 5;
  g.ticks(1);
  EXPECT_EQ(g.text("gameEndScreen/toShopButton/cashDisp/coins"), "5");
}

TEST(ResultsScreen, EachEntrySavesTheRecord) {
  Game g;
  finishRun(g, 15000, 87);
  auto stored = g.storeFile()["gameData"]["savedStats"][0];
  EXPECT_EQ(stored["lastDistance"], 15000);
  EXPECT_EQ(stored["lastCoins"], 87);
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/display/Bitmap.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "render/BGRenderer.h"
#include "run/GameSection.h"
#include "run/YourPlib.h"
#include "screens/GameEndScreen.h"
#include "screens/NewsPhoto.h"
#include "screens/RootClip.h"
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
  g.stats().awardMission(PlibStats::TRAVEL1K);
  g.stats().awardMission(PlibStats::SOMERSAULT);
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

  game::awardMission(g.parts(), PlibStats::STEALAPEARL);
  finishRun(g, 10, 1);
  EXPECT_EQ(g.get("gameEndScreen/lastMission")->currentFrame(), PlibStats::STEALAPEARL + 1);

  // A run that earns nothing new keeps showing it.
  g.goTo("theGame");
  finishRun(g, 10, 1);
  EXPECT_EQ(g.get("gameEndScreen/lastMission")->currentFrame(), PlibStats::STEALAPEARL + 1);
}

// What the photo frame shows fills it: no black rows or columns along its edges, and the middle
// is not black either.
void expectFramedPicture(Game& g, const std::shared_ptr<rt::DisplayObjectContainer>& holder) {
  const double w = DrubbleMain::PHOTOWIDTH, h = DrubbleMain::PHOTOHEIGHT;
  int black = 0, seen = 0;
  for (double t = 0.02; t < 1; t += 0.04) {
    for (rt::Point local : {rt::Point{t * w, 1.5}, rt::Point{t * w, h - 1.5}, rt::Point{1.5, t * h},
                            rt::Point{w - 1.5, t * h}, rt::Point{t * w, h / 2}}) {
      const rt::Point at = holder->localToGlobal(local);
      black += g.pixelOnScreen(int(at.x), int(at.y)) == 0xFF000000u;
      ++seen;
    }
  }
  EXPECT_EQ(black, 0) << "of " << seen << " points along the edges and the middle";
}

// The stored record of an earlier launch, with a last run of 4321 m and 56 coins.
void writeStoredRecord(const std::filesystem::path& dir) {
  std::filesystem::path file = dir / "drubbleSO_11.json";
  {
    Game first({}, dir.string());
    first.stats().updateStats(56, 4321);
    first.stats().awardMission(PlibStats::TRAVEL1K);
    first.controller().saveGameRecord();
  }
  ASSERT_TRUE(std::filesystem::exists(file));
}

TEST(ResultsScreen, BeforeAnyRunShowsTheStoredLastRunAndNoPhoto) {
  testpaths::TempDir dir;
  writeStoredRecord(dir.path());
  Game g({}, dir.path().string());
  ASSERT_FALSE(g.run().photoForPaper);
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
  // No photo yet: the front page waits with its placeholder picture, not a black box.
  EXPECT_FALSE(g.parts().rootClip->photoView.lock());
  ASSERT_EQ(holder->numChildren(), 1);
  auto placeholder = std::dynamic_pointer_cast<rt::MovieClip>(holder->getChildAt(0));
  ASSERT_TRUE(placeholder && placeholder->definition());
  EXPECT_EQ(placeholder->definition()->name, NewsPhoto::PLACEHOLDER);
  expectFramedPicture(g, holder);
  EXPECT_EQ(g.text("gameEndScreen/headline"), "BIG SPLASH COMING!");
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
  // The first run of the launch dies before its first snap: the placeholder stands in for it.
  finishRun(g, 20, 0);
  const rt::Point mid = photoCentre(g);
  ASSERT_TRUE(g.run().photoForPaper);
  EXPECT_FALSE(g.parts().rootClip->photoView.lock());
  expectFramedPicture(g, g.get<rt::DisplayObjectContainer>("gameEndScreen/photo/photoContainer"));

  // A later run snaps (here: a plain colour), and the next results screen shows it.
  g.goTo("theGame");
  auto photo = g.run().photoForPaper;
  g.run().photoForPaper->fillRect(g.run().photoForPaper->rect(), 0xFF20C040);
  g.run().photoTaken = true;
  finishRun(g, 2000, 30);
  auto view = g.parts().rootClip->photoView.lock();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->bitmapData(), g.run().photoForPaper);
  EXPECT_TRUE(view->smoothing());
  EXPECT_EQ(view->parent(), g.find("gameEndScreen/photo/photoContainer").get());
  EXPECT_EQ(view->x(), 0);
  EXPECT_EQ(view->y(), 0);
  EXPECT_EQ(g.pixelOnScreen(int(mid.x), int(mid.y)), 0xFF20C040u);

  // The run after dies before its first snap: the previous photo is still there, also after a
  // visit to the shop.
  finishRun(g, 30, 0);
  EXPECT_EQ(g.run().photoForPaper, photo);
  EXPECT_EQ(g.pixelOnScreen(int(mid.x), int(mid.y)), 0xFF20C040u);
  g.goTo("shop");
  g.press("shopscreencontainer/back", "complete");
  EXPECT_EQ(g.pixelOnScreen(int(mid.x), int(mid.y)), 0xFF20C040u);
  // One view of the photo, moved to the screen that is up.
  auto holder = g.get<rt::DisplayObjectContainer>("gameEndScreen/photo/photoContainer");
  ASSERT_EQ(holder->numChildren(), 1);
  EXPECT_EQ(holder->getChildAt(0), g.parts().rootClip->photoView.lock());
}

// A snap taken wherever the fish is, even pressed into a corner of the view, fills the photo.
TEST(ResultsScreen, ASnapFillsThePhotoWhereverTheFishIs) {
  struct Case {
    const char* where;
    double viewX, viewY;  // the fish's place in the view
  } cases[] = {{"middle", 310, 205}, {"on the floor", 128, 400}, {"top left", 5, 5}, {"bottom right", 615, 405}};
  Game g;
  g.goTo("theGame");
  auto* run = &g.run();
  ASSERT_TRUE(run && run->thePlib && run->bgRenderer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    g.run().photoForPaper->fillRect(g.run().photoForPaper->rect(), 0xFF000000);
    run->thePlib->wx = run->bgRenderer->xPos + c.viewX;
    run->thePlib->wy = run->bgRenderer->yPos + c.viewY;
    run->takePhoto();
    EXPECT_TRUE(g.run().photoTaken);
    const auto& photo = *g.run().photoForPaper;
    int black = 0;
    for (int y = 0; y < photo.height(); y += 4)
      for (int x = 0; x < photo.width(); x += 4) black += photo.getPixel32(x, y) == 0xFF000000u;
    for (int x = 0; x < photo.width(); ++x) black += photo.getPixel32(x, photo.height() - 1) == 0xFF000000u;
    EXPECT_EQ(black, 0);
  }
}

// The headline tells how the last run ended and whether it went far; every one fits the page.
TEST(ResultsScreen, HeadlineFollowsHowTheRunEndedAndHowFarItWent) {
  Game g;
  std::set<std::string> seen;
  const int causes[] = {GameSection::MINES, GameSection::TENTIES, GameSection::GROUPER, GameSection::STARFISH,
                        GameSection::OYSTER, GameSection::ANGLER, -1};
  for (int cause : causes) {
    for (double metres : {120.0, double(GameEndScreen::LONGRUN) + 5}) {
      SCOPED_TRACE(::testing::Message() << "cause " << cause << ", " << metres << " m");
      g.goTo("theGame");
      g.run().lastRunEndedBy = cause;
      finishRun(g, metres, 3);
      auto headline = g.get<rt::TextField>("gameEndScreen/headline");
      ASSERT_TRUE(headline);
      EXPECT_FALSE(headline->text().empty());
      seen.insert(headline->text());
      EXPECT_LE(headline->textWidth(), headline->boxWidth());
      EXPECT_EQ(headline->numLines(), 1);
      // The paper is wide enough for it where it stands.
      auto paper = g.find("gameEndScreen/paper");
      ASSERT_TRUE(paper);
      const rt::Rect page = paper->getBounds(nullptr), line = headline->getBounds(nullptr);
      EXPECT_GE(line.left(), page.left());
      EXPECT_LE(line.right(), page.right());
    }
  }
  EXPECT_EQ(seen.size(), 14u);  // each ending and length its own story
  EXPECT_EQ(GameEndScreen::headline(GameSection::MINES, 120, true), "FISH GOES BOOM!");
  EXPECT_EQ(GameEndScreen::headline(GameSection::GROUPER, 5000, true), "GROUPER GULPS A HERO");
}

// The hazard that takes the last life is what the run ended by.
TEST(ResultsScreen, TheRunRemembersWhatTookTheLastLife) {
  struct Deadly : GameSection {
    Deadly(RunContext& context, int type) : GameSection(context, type, "") {}
    void init(double, double, int) override {}
    void update(rt::DisplayObjectContainer&, double, double, YourPlib& hero) override {
      if (strikes-- > 0) hero.killed = true;
    }
    int strikes = 1;
  };
  Game g;
  g.goTo("theGame");
  DrubbleMain* run = &g.run();
  ASSERT_TRUE(run->thePlib);
  EXPECT_EQ(g.run().lastRunEndedBy, -1);
  run->gameSections.clear();
  // Walked last to first: the oyster's update comes before the mine's, and the first kill counts.
  run->gameSections.push_back(std::make_shared<Deadly>(run->context, GameSection::MINES));
  run->gameSections.push_back(std::make_shared<Deadly>(run->context, GameSection::OYSTER));
  g.ticks(1);
  EXPECT_EQ(g.run().lastRunEndedBy, GameSection::OYSTER);
  ASSERT_TRUE(g.tickUntilScreen("complete", 200));
  g.settle();
  EXPECT_EQ(g.text("gameEndScreen/headline"), GameEndScreen::headline(GameSection::OYSTER, g.stats().lastDistance, true));
  // The next run starts with no ending known.
  g.goTo("theGame");
  EXPECT_EQ(g.run().lastRunEndedBy, -1);
}

// Without house ads (the default) their column is left out: the page and the figures stand in
// the middle of the screen.
TEST(ResultsScreen, WithoutHouseAdsTheResultsStandInTheMiddle) {
  Game g;
  finishRun(g, 500, 4);
  ASSERT_FALSE(g.find("gameEndScreen/_1")->visible());
  ASSERT_FALSE(g.find("gameEndScreen/_2")->visible());
  rt::Rect all = g.find("gameEndScreen/paper")->getBounds(nullptr);
  for (const char* part : {"gameEndScreen/distance", "gameEndScreen/missionsButton", "gameEndScreen/lastMission"}) {
    const rt::Rect r = g.find(part)->getBounds(nullptr);
    if (r.isEmpty()) continue;  // the latest mission's plate, with none yet
    const double l = std::min(all.left(), r.left()), t = std::min(all.top(), r.top());
    all = {l, t, std::max(all.right(), r.right()) - l, std::max(all.bottom(), r.bottom()) - t};
  }
  EXPECT_NEAR(all.left() + all.width / 2, 310, 8);
  // The page and the figures keep their places relative to each other.
  EXPECT_NEAR(g.find("gameEndScreen/distance")->x() - g.find("gameEndScreen/paper")->x(), 262 - 22, 0.01);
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
  g.shop().totalCoins = 1000;
  finishRun(g, 100, 87);
  EXPECT_EQ(g.text("gameEndScreen/toShopButton/cashDisp/coins"), "1087");
  g.shop().totalCoins = 5;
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

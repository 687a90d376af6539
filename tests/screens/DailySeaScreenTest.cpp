/*
 * Checks the menu's button for the daily run and then what such a run leaves on the results
 * screen. The button is tested by its bounds, its hit area, its drawn pixels and the focus ring's
 * candidates. The run test plays three runs in one Game, and their order matters: the second needs
 * the best distance set by the first, and the third shows that the menu's play button leaves the
 * daily run.
 */
#include <gtest/gtest.h>

#include "buttons/FocusRing.h"
#include "platform/Host.h"
#include "platform/display/Stage.h"
#include "run/DailySea.h"
#include "screens/GameEndScreen.h"
#include "screens/ScreensFixture.h"

// "Today's Sea" on the menu, at every density, and what a daily run's results show.
namespace {

using screenstest::Game;

class DailySeaButton : public ::testing::TestWithParam<int> {};

TEST_P(DailySeaButton, IsDrawnInItsOwnPlaceAsLargeAsTheMissionsButtonAndTheRingReachesIt) {
  host::Options o;
  o.density = GetParam();
  Game g(o);
  auto button = g.find("todaysSeaButton");
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->visible() && button->stage());
  const rt::Rect b = button->getBounds(nullptr);
  // Bounds are in view units, so the limits of 620 by 410 hold at each density.
  EXPECT_GE(b.x, 0);
  EXPECT_LE(b.right(), 620);
  EXPECT_LE(b.bottom(), 410);
  for (const char* other : {"playButton", "missionsBut", "missionCountBadge"}) {
    auto o2 = g.find(other);
    ASSERT_TRUE(o2) << other;
    const rt::Rect r = o2->getBounds(nullptr);
    // Two boxes are apart when one ends before the other begins on either axis; touching edges
    // count as apart.
    const bool apart = b.bottom() <= r.y || r.bottom() <= b.y || b.right() <= r.x || r.right() <= b.x;
    EXPECT_TRUE(apart) << "todaysSeaButton overlaps " << other;
  }
  // The thumb-sized hit area the missions button has.
  auto hit = g.find("todaysSeaButton/hitbox"), missionsHit = g.find("missionsBut/hitbox");
  ASSERT_TRUE(hit && missionsHit);
  EXPECT_GE(hit->getBounds(nullptr).height, 44);
  EXPECT_EQ(hit->getBounds(nullptr).width, missionsHit->getBounds(nullptr).width);
  EXPECT_EQ(hit->getBounds(nullptr).height, missionsHit->getBounds(nullptr).height);

  // Drawn: its purple face shows across its lower half, below the highlight and the words.
  g.app().renderView();
  const int d = rt::Stage::density();
  int purple = 0;
  // The row 12 units below the button's middle, in pixels: a button at y 300 and 60 high gives
  // (300 + 30 + 12) * 2 = 684 at density 2.
  const int y = int((b.y + b.height / 2 + 12) * d);
  for (int x = int(b.x * d); x < int(b.right() * d); ++x) {
    const uint32_t c = g.app().view().rawPixel(x, y);
    const int r = (c >> 16) & 255, gr = (c >> 8) & 255, bl = c & 255;
    // Purple here means blue well above red and red well above green: 120, 60, 200 counts, since
    // 200 > 160 and 120 > 80.
    if (bl > r + 40 && r > gr + 20) ++purple;
  }
  // The count is in pixels, so the limit grows with the density: a button 150 wide needs more than
  // 100 at density 2.
  EXPECT_GT(purple, int(b.width * d / 3)) << "no purple face across the button";

  const auto candidates = g.parts().focusRing->candidates();
  EXPECT_NE(std::find(candidates.begin(), candidates.end(), button), candidates.end())
      << "the focus ring does not reach today's sea";
}

INSTANTIATE_TEST_SUITE_P(EveryDensity, DailySeaButton, ::testing::Values(1, 2, 3));

TEST(DailySeaRun, TheButtonStartsTodaysSeaAndItsResultsShowTheDateAndTheDaysBest) {
  Game g;
  g.press("todaysSeaButton", "theGame");
  const auto today = game::daily::dateAt(rt::host().utcNowMs());
  ASSERT_TRUE(g.run().dailySea);
  EXPECT_EQ(*g.run().dailySea, today);
  // The fraction shows that metres are cut and not rounded: 1234.7 must appear as 1,234 and be
  // recorded as 1234.
  g.finishRun(1234.7, 5);
  EXPECT_TRUE(g.get("gameEndScreen/dailySea")->visible());
  EXPECT_FALSE(g.get("gameEndScreen/lastMission")->visible());
  EXPECT_EQ(g.text("gameEndScreen/dailySea/dailyDate"), GameEndScreen::dailyTitle(today));
  EXPECT_EQ(g.text("gameEndScreen/dailySea/dailyBest"), "Best on this sea: 1,234m");
  ASSERT_TRUE(g.controller().gameRecord);
  // An ordered_json object compares its keys in order too, so date has to be stored before
  // distance.
  EXPECT_EQ((*g.controller().gameRecord)["dailyBest"],
            nlohmann::ordered_json({{"date", game::daily::isoText(today)}, {"distance", 1234}}));

  // Play Again stays on today's sea; a shorter run keeps the day's best.
  g.press("gameEndScreen/playAgain", "theGame");
  EXPECT_TRUE(g.run().dailySea);
  g.finishRun(80, 0);
  EXPECT_EQ(g.text("gameEndScreen/dailySea/dailyBest"), "Best on this sea: 1,234m");

  // Play on the menu is a normal run again: the latest mission is back.
  g.goTo("menu");
  g.press("playButton", "theGame");
  EXPECT_FALSE(g.run().dailySea);
  g.finishRun(50, 0);
  EXPECT_FALSE(g.get("gameEndScreen/dailySea")->visible());
  EXPECT_TRUE(g.get("gameEndScreen/lastMission")->visible());
}

TEST(DailySeaRun, TheResultsTitleNamesTheDay) {
  // The date is given as year, month, day, and the day is written without a leading zero.
  EXPECT_EQ(GameEndScreen::dailyTitle({2027, 1, 4}), "Today's Sea, 4 January 2027");
  EXPECT_EQ(GameEndScreen::dailyTitle({2028, 12, 31}), "Today's Sea, 31 December 2028");
}

}  // namespace

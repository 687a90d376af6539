#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "run/DrubbleMain.h"
#include "support/GameHarness.h"
#include "support/TestPaths.h"

namespace {

using testgame::GameHarness;

host::Options botSession(int density) {
  host::Options o;
  o.density = density;
  o.bot = true;
  o.seed = 7;
  return o;
}

// Asks for another density and waits until its pages are read, so that the very next tick takes
// it; ticks only while the game is not ready for the reading to start, the same ticks every time.
void switchNow(GameHarness& g, int density) {
  g.app().switchDensityTo(density);
  while (!g.app().densityReadyToSwitch()) {
    if (g.app().densityReading()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    else g.ticks(1);
  }
}

// Where two views differ first, or empty when they are the same pixels.
std::string firstDifference(const rt::BitmapData& a, const rt::BitmapData& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
    return "sizes " + std::to_string(a.pixelWidth()) + " x " + std::to_string(a.pixelHeight()) + " and " +
           std::to_string(b.pixelWidth()) + " x " + std::to_string(b.pixelHeight());
  long count = 0;
  std::string first;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x)
      if (a.rawPixel(x, y) != b.rawPixel(x, y) && count++ == 0)
        first = "at " + std::to_string(x) + ", " + std::to_string(y);
  return count ? std::to_string(count) + " pixels differ, the first " + first : std::string();
}

struct Switch {
  int from, to;
  int switchAt;   // the tick after which it is asked for
  int compareAt;  // the tick whose view is compared
};

class DensitySwitch : public testing::TestWithParam<Switch> {};

TEST_P(DensitySwitch, TheViewIsThatOfASessionStartedAtTheNewDensity) {
  const Switch s = GetParam();
  rt::BitmapData started(1, 1);
  {
    GameHarness g(botSession(s.to));
    ASSERT_TRUE(g.started()) << g.startError();
    g.ticks(s.compareAt);
    g.app().renderView();
    started = g.app().view();
  }
  GameHarness g(botSession(s.from));
  ASSERT_TRUE(g.started()) << g.startError();
  g.ticks(s.switchAt);
  g.app().renderView();  // what was shown at the old density, the images the switch makes again
  ASSERT_EQ(g.app().density(), s.from);
  switchNow(g, s.to);
  // Its images are made a slice at a time between ticks, the game drawn at the old density until
  // all are made and taken together.
  while (g.app().density() == s.from && g.app().tickNumber() < s.compareAt) {
    EXPECT_EQ(rt::Stage::density(), s.from);
    EXPECT_EQ(g.app().view().density(), s.from);
    g.ticks(1);
  }
  ASSERT_LT(g.app().tickNumber(), s.compareAt - 1) << "switched in time";
  EXPECT_EQ(g.app().density(), s.to);
  EXPECT_EQ(rt::Stage::density(), s.to);
  EXPECT_EQ(rt::Library::instance().density(), s.to);
  g.ticks(int(s.compareAt - g.app().tickNumber()));
  ASSERT_EQ(g.app().tickNumber(), s.compareAt);
  EXPECT_EQ(g.screen(), "theGame");
  g.app().renderView();
  EXPECT_EQ(firstDifference(g.app().view(), started), "");
}

// In a run, on the menu before the first run, up and down; the run's layers and particle frames
// made again, the skies and details, a blast's smoke and the blood trail.
INSTANTIATE_TEST_SUITE_P(Densities, DensitySwitch,
                         testing::Values(Switch{1, 2, 300, 400}, Switch{1, 3, 900, 1000}, Switch{3, 1, 600, 700},
                                         Switch{2, 1, 20, 400}));

TEST(DensitySwitchSession, TracesAndEventsStayTheSameThroughSwitches) {
  testpaths::TempDir dir;
  auto session = [&](const std::string& name, bool switching) {
    host::Options o = botSession(1);
    o.trace = (dir.path() / ("trace-" + name)).string();
    o.eventsOut = (dir.path() / ("events-" + name)).string();
    GameHarness g(o);
    ASSERT_TRUE(g.started()) << g.startError();
    const int at[] = {400, 1300, 2100, 3200};
    const int to[] = {3, 2, 1, 0};
    for (int k = 0; k < 4; ++k) {
      g.ticks(int(at[k] - g.app().tickNumber()));
      if (switching && to[k]) switchNow(g, to[k]);
    }
    EXPECT_GT(g.run().runCount, 1);
    if (switching) {
      EXPECT_EQ(g.app().density(), 1);
    }
  };
  session("still", false);
  session("switched", true);
  const std::string trace = testpaths::readFile(dir.path() / "trace-still");
  const std::string events = testpaths::readFile(dir.path() / "events-still");
  EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 1500);
  EXPECT_TRUE(trace == testpaths::readFile(dir.path() / "trace-switched")) << "the traces part";
  EXPECT_TRUE(events == testpaths::readFile(dir.path() / "events-switched")) << "the events part";
}

TEST(DensitySwitchSession, AskingForTheDensityInForceOrAnUnknownOneSwitchesNothing) {
  GameHarness g(botSession(2));
  ASSERT_TRUE(g.started()) << g.startError();
  g.ticks(10);
  for (int asked : {2, 0, 9}) {
    g.app().switchDensityTo(asked);
    EXPECT_FALSE(g.app().densityReadyToSwitch()) << asked;
    g.ticks(3);
    EXPECT_EQ(g.app().density(), 2) << asked;
  }
  // A later ask replaces an earlier one not yet taken.
  g.app().switchDensityTo(3);
  switchNow(g, 1);
  EXPECT_TRUE(g.tickUntil([&] { return g.app().density() != 2; }));
  EXPECT_EQ(g.app().density(), 1);
}

TEST(LibraryDensity, ASwitchIsRefusedForOtherArtAndLeavesTheLibraryAsItWas) {
  GameHarness g(botSession(1));
  ASSERT_TRUE(g.started()) << g.startError();
  rt::Library& library = rt::Library::instance();
  ASSERT_GT(library.liveObjects(), 0);
  std::string why;
  EXPECT_EQ(rt::Library::readDensity(testpaths::artDir().string(), 4, {}, &why), nullptr);
  EXPECT_NE(why.find("no pages at density 4"), std::string::npos) << why;
  EXPECT_EQ(rt::Library::readDensity("/nonexistent-art", 2, {}, &why), nullptr);
  EXPECT_NE(why.find("cannot open"), std::string::npos) << why;

  auto pages = rt::Library::readDensity(library.directory(), 2, {}, &why);
  ASSERT_NE(pages, nullptr) << why;
  EXPECT_EQ(pages->density, 2);
  for (auto& p : pages->pages) EXPECT_FALSE(p->decoded()) << "nothing wanted, nothing decoded";
  const rt::DrawingDef before = *library.drawing(0);
  pages->dir = "/elsewhere";
  EXPECT_FALSE(library.switchDensity(std::move(*pages), &why));
  EXPECT_NE(why.find("/elsewhere"), std::string::npos) << why;
  pages = rt::Library::readDensity(library.directory(), 2, {}, &why);
  ASSERT_NE(pages, nullptr) << why;
  pages->drawings.pop_back();
  EXPECT_FALSE(library.switchDensity(std::move(*pages), &why));
  EXPECT_NE(why.find("other drawings"), std::string::npos) << why;
  EXPECT_EQ(library.density(), 1);
  EXPECT_EQ(library.drawing(0)->page, before.page);
  EXPECT_EQ(library.drawing(0)->region.w, before.region.w);
}

TEST(LibraryDensity, TheWantedPagesAreDecodedBeforeTheSwitchAndTheDefinitionsStayPut) {
  GameHarness g(botSession(1));
  ASSERT_TRUE(g.started()) << g.startError();
  g.ticks(200);
  rt::Library& library = rt::Library::instance();
  const auto wants = library.wantsForSwitch({"SeaBed"});
  ASSERT_FALSE(wants.drawings.empty());
  std::string why;
  auto pages = rt::Library::readDensity(library.directory(), 3, wants, &why);
  ASSERT_NE(pages, nullptr) << why;
  for (int i : wants.drawings)
    if (pages->drawings[size_t(i)].page) {
      EXPECT_TRUE(pages->drawings[size_t(i)].page->decoded()) << i;
    }
  const rt::DrawingDef* first = library.drawing(0);
  const rt::ClipDef* seabed = library.clip("SeaBed");
  const double inkW = first->bounds().width;
  ASSERT_TRUE(library.switchDensity(std::move(*pages), &why)) << why;
  EXPECT_EQ(library.density(), 3);
  EXPECT_EQ(library.drawing(0), first);
  EXPECT_EQ(library.clip("SeaBed"), seabed);
  EXPECT_EQ(first->bounds().width, inkW);
  if (first->page) {
    EXPECT_EQ(first->page->density(), 3);
  }
  for (auto& p : library.pages()) EXPECT_EQ(p->density(), 3);
}

}  // namespace

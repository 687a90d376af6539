// The art images the renderer draws from.
#include "SceneFixture.h"
#include "platform/services/Timer.h"
#include "support/TestArt.h"

using namespace scenetest;

namespace {

TEST_F(SceneTest, ImagesHaveTheSizesTheirClipsMeasure) {
  const auto& p = art.plainImages;
  ASSERT_TRUE(p.sky && p.seaTop && p.waveTop && p.waveTopLight && p.seabed);
  EXPECT_EQ(p.sky->width(), 620);
  EXPECT_EQ(p.sky->height(), 1600);
  EXPECT_FALSE(p.sky->transparent());
  EXPECT_FALSE(p.seaTop->transparent());
  EXPECT_TRUE(p.waveTop->transparent());
  EXPECT_TRUE(p.seabed->transparent());
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(p.details[i]);
    EXPECT_EQ(p.details[i]->width(), DETAILW[i]);
    EXPECT_EQ(p.details[i]->height(), DETAILH[i]);
    // Drawn one image-height lower, the art above the origin fills its image.
    EXPECT_EQ(p.details[i]->getPixel32(0, 0), DETAILCOLOUR[i]);
    EXPECT_EQ(p.details[i]->getPixel32(DETAILW[i] - 1, DETAILH[i] - 1), DETAILCOLOUR[i]);
  }
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(art.bubbleImages[size_t(f)]->getPixel32(1, 1), bubbleColour(f));
    EXPECT_EQ(art.dropletImages[size_t(f)]->getPixel32(1, 1), dropletColour(f));
  }
  ASSERT_EQ(art.bloodImages.size(), size_t(BLOODFRAMES));
  EXPECT_EQ(art.bloodImages[1]->getPixel32(1, 1), bloodColour(1));
}

TEST_F(SceneTest, SecondBuildRebuildsEveryImageFromTheLibrary) {
  const auto oldSky = art.plainImages.sky;
  installArt(art, 5);  // the blood clip now has five frames
  EXPECT_NE(art.plainImages.sky, oldSky);
  ASSERT_EQ(art.bloodImages.size(), 5u);
  EXPECT_EQ(art.bloodImages[4]->getPixel32(2, 2), bloodColour(4));
}

// Where workers decode the pages ahead (a window's start), boot leaves the images to the first
// run, which makes the same ones.
TEST_F(SceneTest, WithPagesDecodedAheadTheFirstRunMakesTheImages) {
  rt::Library::instance().decodeInBackground();
  ASSERT_TRUE(rt::Library::instance().decodesAhead());
  art.renderPartsDown();
  EXPECT_FALSE(art.plainImages.sky);
  EXPECT_FALSE(art.bubbleImages[0]);
  EXPECT_TRUE(art.bloodImages.empty());
  start(800);
  ASSERT_TRUE(art.plainImages.sky && art.plainImages.seabed);
  EXPECT_EQ(decode(art.plainImages.sky->getPixel32(10, 700), PLAINSKY), 700);
  EXPECT_EQ(decode(art.plainImages.seabed->getPixel32(300, 5), PLAINBED), 300);
  EXPECT_EQ(art.bubbleImages[2]->getPixel32(1, 1), bubbleColour(2));
  ASSERT_EQ(art.bloodImages.size(), size_t(BLOODFRAMES));
  EXPECT_FALSE(art.toxicImages.sky);
  // The toxic look still waits for a toxic run.
  r.toxic = true;
  start(800);
  ASSERT_TRUE(art.toxicImages.sky);
  EXPECT_EQ(decode(art.toxicImages.sky->getPixel32(10, 700), TOXICSKY), 700);
}

// Decoded ahead, the images are also made between ticks as soon as their pages are in, without
// waiting for a run.
TEST_F(SceneTest, WithPagesDecodedAheadTheImagesAreMadeBetweenTicksOnceThePagesAreIn) {
  rt::Library::instance().decodeInBackground();
  art.renderPartsDown();
  ASSERT_FALSE(art.plainImages.sky);
  rt::Clock::advance(100);
  rt::Timer::fireDue();
  ASSERT_TRUE(art.plainImages.sky);
  EXPECT_EQ(decode(art.plainImages.sky->getPixel32(10, 700), PLAINSKY), 700);
  EXPECT_EQ(art.dropletImages[3]->getPixel32(1, 1), dropletColour(3));
  EXPECT_EQ(rt::Timer::pendingCount(), 0u);
}

// Art that is not in the library yields no image; the scene still runs, showing nothing of it.
TEST_F(SceneTest, MissingArtDrawsNothingAndBreaksNothing) {
  testart::clearLibrary();
  art.renderPartsDown();
  EXPECT_FALSE(art.plainImages.sky);
  EXPECT_FALSE(art.bubbleImages[0]);
  EXPECT_TRUE(art.bloodImages.empty());
  start(800);
  sim.update();
  r.bloodTrail = true;
  for (int i = 0; i < 60; ++i) {
    r.moveTo(r.xPos + 20, i < 30 ? -200 : 390);
    if (i == 5) r.addSplashes(r.xPos + 100, 30);
    r.doTrailBubble -= 2;
    r.render();
  }
  for (int y = 0; y < 410; y += 10)
    for (int x = 0; x < 620; x += 10) ASSERT_EQ(mid(x, y), 0u);
}

}  // namespace

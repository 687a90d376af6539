// The scene on the game's own art: the images it needs, pictures at the surface, mid-water and on
// the floor (written as PNGs when DRUBBLE_SCENE_SHOTS names a folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "progress/PlibShop.h"
#include "render/BGRenderer.h"
#include "render/scene/RealScene.h"
#include "support/TestArt.h"
#include "waterEffect/WaterSurfaceSimulator.h"


namespace {

using scenetest::RealScene;

using Images = BGRenderer::SceneImages;

void expectSameSize(const std::shared_ptr<rt::BitmapData>& a, const std::shared_ptr<rt::BitmapData>& b,
                    const char* what) {
  ASSERT_TRUE(a && b) << what;
  EXPECT_EQ(a->width(), b->width()) << what;
  EXPECT_EQ(a->height(), b->height()) << what;
}

TEST_F(RealScene, ArtImagesHaveTheSizesTheRendererReadsFrom) {
  const Images& p = art.plainImages;
  const auto plainSky = p.sky;  // let go once the toxic look is made
  const Images& t = art.sceneImages(true);
  expectSameSize(plainSky, t.sky, "sky");
  expectSameSize(p.seaTop, t.seaTop, "sea top");
  expectSameSize(p.waveTop, t.waveTop, "wave top");
  expectSameSize(p.waveTopLight, t.waveTopLight, "light wave top");
  expectSameSize(p.seabed, t.seabed, "seabed");
  for (size_t i = 0; i < 4; ++i) expectSameSize(p.details[i], t.details[i], "detail");
  // The deepest sea reads the sky down to row 410 + 590 * 1190 / 1000 + 410.
  EXPECT_GE(plainSky->width(), 620);
  EXPECT_GE(plainSky->height(), 1522);
  EXPECT_FALSE(plainSky->transparent());
  EXPECT_FALSE(p.seaTop->transparent());
  EXPECT_GE(p.seaTop->width(), 8);
  EXPECT_GT(p.seaTop->height(), 53);  // down to two below the line at rest
  EXPECT_GE(p.waveTop->width(), 8);
  EXPECT_GE(p.waveTopLight->width(), 8);
  EXPECT_EQ(p.waveTopLight->height(), p.waveTop->height());
  EXPECT_GE(p.seabed->width(), 620);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_GT(p.details[i]->width(), 0);
    // Detail art stands on its origin, so its image's bottom rows hold ink.
    const auto& d = *p.details[i];
    bool ink = false;
    for (int y = d.height() - 3; y < d.height() && !ink; ++y)
      for (int x = 0; x < d.width() && !ink; ++x) ink = (d.getPixel32(x, y) >> 24) != 0;
    EXPECT_TRUE(ink) << "detail " << i;
  }
  for (const auto& b : art.bubbleImages) EXPECT_TRUE(b && b->width() > 0 && b->height() > 0);
  for (const auto& b : art.dropletImages) EXPECT_TRUE(b && b->width() > 0 && b->height() > 0);
  EXPECT_GE(art.bloodImages.size(), 1u);
}

TEST_F(RealScene, PagesOnlyTheArtImagesDrewFromAreLetGoOnceTheyAreMade) {
  auto& lib = rt::Library::instance();
  int drawnOnce = 0;
  for (auto& page : lib.pages())
    if (page->drawnOnce()) {
      ++drawnOnce;
      EXPECT_FALSE(page->decoded()) << page->path();
    }
  EXPECT_GT(drawnOnce, 0);
  const rt::DrawingDef* sky = lib.drawing("scene.svg#sky");
  ASSERT_TRUE(sky && sky->page);
  EXPECT_TRUE(sky->page->drawnOnce());
  // Drawing the clip again decodes its page anew and gives the very picture the image keeps.
  auto clip = lib.createClip("SkySeaBGAll");
  ASSERT_TRUE(clip);
  const auto& kept = *art.plainImages.sky;
  rt::BitmapData again(int(clip->width()), int(clip->height()), false, 0xFFFFFFFFu);
  again.draw(*clip, {}, {}, true);
  EXPECT_TRUE(sky->page->decoded());
  ASSERT_EQ(again.pixelWidth(), kept.pixelWidth());
  ASSERT_EQ(again.pixelHeight(), kept.pixelHeight());
  EXPECT_TRUE(std::equal(kept.pixels(), kept.pixels() + size_t(kept.pixelWidth()) * size_t(kept.pixelHeight()), again.pixels()));
  lib.releaseDrawnOncePages();
  EXPECT_FALSE(sky->page->decoded());
}

struct Shot {
  const char* name;
  double heroY;
  bool toxic;
  int ticks = 60;  // after the leap
  int depth = 800;
  bool blood = false;
};

class RealScenePictures : public RealScene, public ::testing::WithParamInterface<Shot> {};

TEST_P(RealScenePictures, LayersShowTheSeaAtEveryDepth) {
  const Shot s = GetParam();
  Scene scene(tg.parts(), s.depth, s.toxic);
  scene.r.bloodTrail = s.blood;
  // Swim along the surface first, leaping once, so the trail, droplets and waves are under way.
  for (int i = 0; i < 40; ++i) scene.tick(i < 20 ? 120 : 20);
  ASSERT_FALSE(scene.under);
  for (int i = 0; i < s.ticks; ++i) scene.tick(s.heroY);
  const BGRenderer& r = scene.r;
  save(*scene.picture(), s.name);

  const double lineY = 51 - r.yPos;
  if (lineY > 5 && lineY < 400) {
    // The wave band runs along the whole line.
    for (int x = 0; x < 620; x += 31)
      EXPECT_TRUE(inkInColumn(*r.waterFrontBitmap, x, int(lineY) - 15, int(lineY) + 15)) << x;
  }
  if (s.ticks < 60) {
    // Just back in: droplets fly, except in the toxic sea.
    int live = 0;
    for (const WaterDroplet& d : r.splashes) live += d.live;
    if (s.toxic) {
      EXPECT_EQ(live, 0);
    } else {
      EXPECT_GT(live, 0);
    }
  }
  if (r.yPos >= 0 && !(r.yPos < scene.sim.highestNodeHeight + 100)) {
    // Deep under water nothing but the sky image paints the background.
    const auto& sky = s.toxic ? art.toxicImages.sky : art.plainImages.sky;
    const int top = int(std::floor(410 + r.yPos * r.bgYScrollFraction + 0.5));
    for (int y = 0; y < 410; y += 41)
      for (int x = 0; x < 620; x += 62)
        ASSERT_EQ(r.bgBitmap->getPixel32(x, y), sky->getPixel32(x, top + y)) << x << "," << y;
  }
  if (r.yPos >= s.depth - 410) {
    // On the floor the seabed fills the bottom of every column.
    for (int x = 0; x < 620; x += 31) EXPECT_TRUE(inkInColumn(*r.distortedBitmap, x, 400, 410)) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Scene, RealScenePictures,
                         ::testing::Values(Shot{"surface", 90, false}, Shot{"midwater", 420, false},
                                           Shot{"floor", 790, false}, Shot{"splash", 90, false, 6},
                                           Shot{"surface_toxic", 90, true}, Shot{"midwater_toxic", 420, true},
                                           Shot{"floor_toxic", 790, true}, Shot{"splash_toxic", 90, true, 6},
                                           Shot{"high", -250, false}, Shot{"shallow_floor", 590, false, 60, 600},
                                           Shot{"deep_floor", 990, false, 90, 1000},
                                           Shot{"deep_midwater", 600, true, 60, 1000},
                                           Shot{"blood", 300, false, 60, 800, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealScene, ToxicWorldPaintsADifferentSea) {
  Scene plain(tg.parts(), 800);
  for (int i = 0; i < 5; ++i) plain.tick(300);
  tg.random().seed(7);
  Scene toxic(tg.parts(), 800, true);
  for (int i = 0; i < 5; ++i) toxic.tick(300);
  int differing = 0;
  for (int y = 0; y < 410; y += 41)
    for (int x = 0; x < 620; x += 62)
      differing += plain.r.bgBitmap->getPixel32(x, y) != toxic.r.bgBitmap->getPixel32(x, y);
  EXPECT_GT(differing, 50);  // of 100 samples
}

// The toxic look costs nothing until a run shows it: its sky's page stays on disk at boot, and
// the first toxic run makes its images and lets the drawn-once pages go again.
TEST_F(RealScene, ToxicImagesWaitForTheirFirstRun) {
  auto& lib = rt::Library::instance();
  auto pageOf = [&](const char* clip) -> std::shared_ptr<rt::AtlasPage> {
    const rt::ClipDef* c = lib.clip(clip);
    if (!c || c->instances.empty()) return nullptr;
    const rt::InstanceDef& inst = c->instances[0];
    const rt::DrawingDef* d = inst.drawing >= 0 ? lib.drawing(inst.drawing) : lib.drawing(inst.symbol);
    return d ? d->page : nullptr;
  };
  const auto toxicSky = pageOf("SkySeaBGAll_toxic");
  ASSERT_TRUE(toxicSky && toxicSky->drawnOnce());
  ASSERT_NE(toxicSky, pageOf("SkySeaBGAll"));
  art.renderPartsDown();
  EXPECT_TRUE(art.plainImages.sky);
  EXPECT_FALSE(art.toxicImages.sky);
  EXPECT_FALSE(toxicSky->decoded());
  Scene plainRun(tg.parts(), 800);
  EXPECT_FALSE(art.toxicImages.sky);
  const auto plainSky = art.plainImages.sky;
  ASSERT_TRUE(plainSky);
  const uint32_t plainPixel = plainSky->getPixel32(300, 1500);
  Scene toxicRun(tg.parts(), 800, true);
  ASSERT_TRUE(art.toxicImages.sky);
  EXPECT_NE(art.toxicImages.sky->getPixel32(300, 1500), plainPixel);
  // One sky at a time: the plain one went when the toxic look was made.
  EXPECT_FALSE(art.plainImages.sky);
  for (const auto& page : lib.pages()) {
    if (page->drawnOnce()) {
      EXPECT_FALSE(page->decoded()) << page->path();
    }
  }
  // A later toxic run uses the same images.
  const auto sky = art.toxicImages.sky;
  Scene again(tg.parts(), 800, true);
  EXPECT_EQ(art.toxicImages.sky, sky);
}

// Runs of one look after the other draw each sky again, the same to the pixel, and never hold
// both skies or a sky's page between runs.
TEST_F(RealScene, AlternatingLooksDrawEachSkyAgainTheSame) {
  auto& lib = rt::Library::instance();
  art.renderPartsDown();
  auto pixelsOf = [](const rt::BitmapData& b) {
    return std::vector<uint32_t>(b.pixels(), b.pixels() + size_t(b.pixelWidth()) * size_t(b.pixelHeight()));
  };
  const std::vector<uint32_t> plainFirst = pixelsOf(*art.plainImages.sky);
  std::unique_ptr<Scene> run = std::make_unique<Scene>(tg.parts(), 800, true);
  const std::vector<uint32_t> toxicFirst = pixelsOf(*art.toxicImages.sky);
  for (bool toxic : {false, true, false}) {
    run.reset();
    run = std::make_unique<Scene>(tg.parts(), 800, toxic);
    const auto& kept = toxic ? art.toxicImages.sky : art.plainImages.sky;
    const auto& gone = toxic ? art.plainImages.sky : art.toxicImages.sky;
    ASSERT_TRUE(kept) << toxic;
    EXPECT_FALSE(gone) << toxic;
    EXPECT_TRUE(pixelsOf(*kept) == (toxic ? toxicFirst : plainFirst)) << toxic;
    for (const auto& page : lib.pages()) {
      if (page->drawnOnce()) {
        EXPECT_FALSE(page->decoded()) << page->path();
      }
    }
  }
}

}  // namespace

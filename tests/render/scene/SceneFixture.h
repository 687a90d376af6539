#pragma once
// Small hand-made scene art whose pixels say where they came from, and a renderer set up on it.
//
// - sky: 620 x 1600, row r coloured rowCode(r, tag): reading a background pixel tells which sky
//   row it shows (tag 0x11 plain, 0x77 toxic);
// - seabed: 700 x 16, column c coloured colCode(c, 0x22) (toxic 0x88);
// - details: four images 90/100/110/120 wide and 30/40/50/60 tall, drawn above their origin as the
//   art does, one solid colour each;
// - sea top 8 x 120 blue; dark wave top 8 x 4 red, light wave top 8 x 6 green (only its top 4
//   rows are ever copied: the band is as tall as the dark one);
// - six bubble and six droplet frames (4 x 4) and two blood frames, one colour each.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"
#include "platform/library/ClipDef.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "progress/PlibShop.h"
#include "render/BGRenderer.h"
#include "waterEffect/WaterSurfaceSimulator.h"
#include "support/FreshGame.h"
#include "support/TestArt.h"
#include "support/TestGame.h"

namespace scenetest {

constexpr uint32_t rowCode(int r, uint32_t tag) {
  return 0xFF000000u | (uint32_t(r >> 8) << 16) | (uint32_t(r & 255) << 8) | tag;
}
constexpr uint32_t colCode(int c, uint32_t tag) { return rowCode(c, tag); }
// The row (or column) a coded pixel carries, -1 when the pixel is not coded with tag.
inline int decode(uint32_t argb, uint32_t tag) {
  if ((argb >> 24) != 0xFF || (argb & 0xFF) != tag) return -1;
  return int(((argb >> 16) & 0xFF) << 8 | ((argb >> 8) & 0xFF));
}

constexpr uint32_t PLAINSKY = 0x11, TOXICSKY = 0x77, PLAINBED = 0x22, TOXICBED = 0x88;
constexpr uint32_t SEATOP = 0xFF0000FF, SEATOPTOXIC = 0xFF000080;
constexpr uint32_t DARKWAVE = 0xFFFF0000, LIGHTWAVE = 0xFF00FF00;
constexpr uint32_t DARKWAVETOXIC = 0xFF800000, LIGHTWAVETOXIC = 0xFF008000;
constexpr std::array<int, 4> DETAILW = {90, 100, 110, 120};
constexpr std::array<int, 4> DETAILH = {30, 40, 50, 60};
constexpr std::array<uint32_t, 4> DETAILCOLOUR = {0xFFA00001, 0xFFA00002, 0xFFA00003, 0xFFA00004};
constexpr uint32_t bubbleColour(int f) { return 0xFF30C000u | uint32_t(f); }
constexpr uint32_t dropletColour(int f) { return 0xFF3000C0u | uint32_t(f << 8); }
constexpr uint32_t bloodColour(int f) { return 0xFFC00000u | uint32_t(f); }
constexpr int SPRITE = 4;  // bubble, droplet and blood images are 4 x 4
constexpr int BLOODFRAMES = 2;

// A drawing of the page's whole area placed at (ox, oy) from its origin; pages are 2x, as artc's.
inline int addDrawing(const std::string& id, std::shared_ptr<rt::BitmapData> page, double ox, double oy) {
  rt::DrawingDef d;
  d.id = id;
  d.region = {0, 0, page->pixelWidth(), page->pixelHeight()};
  d.offsetX = ox;
  d.offsetY = oy;
  d.width = page->width();
  d.height = page->height();
  d.page = std::make_shared<rt::AtlasPage>(std::move(page));
  return rt::Library::instance().addDrawing(d);
}

inline std::shared_ptr<rt::BitmapData> solid(int w, int h, uint32_t argb) {
  return std::make_shared<rt::BitmapData>(w, h, true, argb, 2);
}

// A clip whose frame k shows drawings[k - 1] at its origin.
inline void addClip(const std::string& name, const std::vector<int>& drawings) {
  rt::ClipDef c;
  c.name = name;
  c.frames.resize(drawings.size());
  for (size_t k = 0; k < drawings.size(); ++k) {
    rt::InstanceDef inst;
    inst.id = int(k) + 1;
    inst.kind = rt::InstanceKind::Drawing;
    inst.drawing = drawings[k];
    c.instances.push_back(inst);
    rt::Placement p;
    p.instance = int(k);
    c.frames[k].placements.push_back(p);
  }
  rt::FrameAction stop;
  stop.kind = rt::FrameAction::Kind::Stop;
  c.frames[0].actions.push_back(stop);
  rt::Library::instance().addClip(c);
}

inline std::shared_ptr<rt::BitmapData> codedRows(int w, int h, uint32_t tag) {
  auto b = std::make_shared<rt::BitmapData>(w, h, true, 0, 2);
  for (int r = 0; r < h; ++r) b->fillRect({0, double(r), double(w), 1}, rowCode(r, tag));
  return b;
}
inline std::shared_ptr<rt::BitmapData> codedColumns(int w, int h, uint32_t tag) {
  auto b = std::make_shared<rt::BitmapData>(w, h, true, 0, 2);
  for (int c = 0; c < w; ++c) b->fillRect({double(c), 0, 1, double(h)}, colCode(c, tag));
  return b;
}

// Puts the hand-made scene art in the library (replacing whatever was there) and builds the images.
inline void installArt(SceneArt& art, int bloodFrames = BLOODFRAMES) {
  static std::shared_ptr<rt::BitmapData> skyPage = codedRows(620, 1600, PLAINSKY);
  static std::shared_ptr<rt::BitmapData> toxicSkyPage = codedRows(620, 1600, TOXICSKY);
  static std::shared_ptr<rt::BitmapData> bedPage = codedColumns(700, 16, PLAINBED);
  static std::shared_ptr<rt::BitmapData> toxicBedPage = codedColumns(700, 16, TOXICBED);
  testart::clearLibrary();
  for (bool toxic : {false, true}) {
    const std::string sfx = toxic ? "_toxic" : "";
    addClip("SkySeaBGAll" + sfx, {addDrawing("sky" + sfx, toxic ? toxicSkyPage : skyPage, 0, 0)});
    addClip("SeaTop" + sfx, {addDrawing("seatop" + sfx, solid(8, 120, toxic ? SEATOPTOXIC : SEATOP), 0, 0)});
    addClip("SeaWaveTop" + sfx, {addDrawing("wave" + sfx, solid(8, 4, toxic ? DARKWAVETOXIC : DARKWAVE), 0, 0)});
    addClip("SeaWaveTopLight" + sfx,
            {addDrawing("wavelight" + sfx, solid(8, 6, toxic ? LIGHTWAVETOXIC : LIGHTWAVE), 0, 0)});
    std::vector<int> details;
    for (int i = 0; i < 4; ++i)
      details.push_back(addDrawing("detail" + std::to_string(i) + sfx,
                                   solid(DETAILW[size_t(i)], DETAILH[size_t(i)],
                                         toxic ? (DETAILCOLOUR[size_t(i)] ^ 0x00FF0000u) : DETAILCOLOUR[size_t(i)]),
                                   0, -DETAILH[size_t(i)]));
    addClip("SeaDetailBG" + sfx, details);
    addClip("SeaBed" + sfx, {addDrawing("bed" + sfx, toxic ? toxicBedPage : bedPage, 0, 0)});
  }
  std::vector<int> bubbles, droplets, blood;
  for (int f = 0; f < 6; ++f) {
    bubbles.push_back(addDrawing("bubble" + std::to_string(f), solid(SPRITE, SPRITE, bubbleColour(f)), 0, 0));
    droplets.push_back(addDrawing("droplet" + std::to_string(f), solid(SPRITE, SPRITE, dropletColour(f)), 0, 0));
  }
  for (int f = 0; f < bloodFrames; ++f)
    blood.push_back(addDrawing("blood" + std::to_string(f), solid(SPRITE, SPRITE, bloodColour(f)), 0, 0));
  addClip("SmallBubbles", bubbles);
  addClip("WaterDroplets", droplets);
  addClip("BloodParticles", blood);
  art.renderPartsDown();
}

// A run's renderer on the hand-made art (the game's scene art), the chain as the run makes it.
class SceneTest : public testgame::FreshGame {
 protected:
  SceneArt& art = *tg.parts().sceneArt;
  WaterSurfaceSimulator sim{tg.random()};
  BGRenderer r{tg.parts()};

  void SetUp() override {
    FreshGame::SetUp();
    tg.random().seed(4);
    installArt(art);
    sim.init(15, 0.04, 0.04, 0.015);
  }
  void TearDown() override {
    FreshGame::TearDown();
    r.behindSeabedObjectsClip.reset();  // may hold clips a test made
    testart::clearLibrary();
  }
  void start(int depth = 800) { r.initBG(&sim, depth, 620, 410); }

  // Parks the background bubbles far right of the view, rising too slowly to matter.
  void parkBubbles() {
    for (BGBubble& b : r.bubbles) {
      b.worldX = r.xPos + 5000;
      b.worldY = 700;
      b.vX = 0;
      b.vY = -1e-9;
      b.vxChangeSpeed = 0;
      b.maxVX = 1;
    }
  }
  // A sprite that stands still but for a rise of one unit a tick.
  static void still(BGBubble& b, double x, double y, int frame, bool blood = false) {
    b.worldX = x;
    b.worldY = y;
    b.vX = 0;
    b.vY = -1;
    b.maxVX = 1;
    b.vxChangeSpeed = 0;
    b.frame = frame;
    b.blood = blood;
  }
  uint32_t bg(int x, int y) const { return r.bgBitmap->getPixel32(x, y); }
  uint32_t mid(int x, int y) const { return r.distortedBitmap->getPixel32(x, y); }
  uint32_t front(int x, int y) const { return r.waterFrontBitmap->getPixel32(x, y); }
  bool frontEmpty() const {
    for (int y = 0; y < r.waterFrontBitmap->height(); ++y)
      for (int x = 0; x < r.waterFrontBitmap->width(); ++x)
        if (front(x, y) >> 24) return false;
    return true;
  }
};

}  // namespace scenetest

// The live effects of a run: making them, their life and fade, drawing order and culling.
#include <functional>
#include <vector>

#include "ParticleFixture.h"

namespace fxtest {
namespace {


// Checks effects from making to removal by reading pixels back from a bitmap. A test usually
// converts the hand-made art, calls init to open a run, makes effects, then overwrites their
// positions and speeds so that it knows which pixels to sample. Each updateAndRender call counts
// as one tick, so lives and fades are measured in calls. Since every state has its own colour and
// images are compared by pointer, a pixel can be traced to the particle that painted it.
uint32_t alphaOf(uint32_t argb) { return argb >> 24; }
uint32_t rgbOf(uint32_t argb) { return argb & 0xFFFFFF; }

struct Kind {
  const char* name;
  std::function<void(BlittedParticleEffectManager&, double, double)> make;
  // Updates until removal. The last of them removes the effect without drawing it, so a life of 10
  // gives 9 drawings.
  int life;
};
const Kind KINDS[] = {
    {"mine explosion", [](BlittedParticleEffectManager& fx, double x, double y) { fx.newMineExplosion(x, y); }, 10},
    {"smoke", [](BlittedParticleEffectManager& fx, double x, double y) { fx.newSmokeEffect(x, y); }, 16},
    {"fish bits",
     [](BlittedParticleEffectManager& fx, double x, double y) { fx.newPlibBitsEffect(x, y, PlibShop::STANDARDPLIB); },
     24},
};

// The effects' sound: a "bomb" effect clip that sounds when it enters its second frame.
void bombSoundArt(SoundController& controller, std::vector<std::string>& heard) {
  auto& lib = rt::Library::instance();
  rt::ClipDef bomb;
  bomb.name = "testBomb";
  bomb.frames.resize(3);
  rt::FrameAction stop, sound;
  stop.kind = rt::FrameAction::Kind::Stop;
  sound.kind = rt::FrameAction::Kind::Sound;
  sound.arg = "bomb";
  bomb.frames[0].actions.push_back(stop);
  bomb.frames[1].actions.push_back(sound);
  bomb.frames[2].actions.push_back(stop);
  lib.addClip(bomb);
  addStateClip("testSounds", {{Child{"testBomb", "bomb"}}});
  addStateClip("testMusic", {{}});
  controller.init(lib.createClip("testSounds"), lib.createClip("testMusic"));
  rt::MovieClip::setSoundHandler([&heard](const std::string& name, bool) { heard.push_back(name); });
}

TEST_F(Particles, EachKindIsDrawnLifeLessOneTicksFadingOverTheLastFour) {
  particleArt();
  for (const Kind& k : KINDS) {
    SCOPED_TRACE(k.name);
    fx.init();
    k.make(fx, 0, 0);
    ASSERT_EQ(live().size(), 1u);
    // Squares 4 wide stand 8 apart, so none overlap and particle i always covers column 11 + 8 *
    // i. Zeroed speeds keep them there through the updates.
    spreadOut(newest(), 10, 10, 2 * SIDE);
    const size_t particles = newest().xPoses.size();
    std::vector<int> alphas;  // of particle 0, each tick it was drawn
    // Runs past the end of the life, so that an effect drawn too long is caught as well as one
    // that stops early.
    for (int tick = 1; tick <= k.life + 3; ++tick) {
      clearTarget();
      fx.updateAndRender(target, 0, 0);
      const uint32_t p = target.getPixel32(11, 11);
      if (!p) {
        EXPECT_TRUE(targetEmpty()) << "tick " << tick;
        continue;
      }
      alphas.push_back(int(alphaOf(p)));
      // Every particle is drawn each of those ticks, at the same opacity.
      for (size_t i = 1; i < particles; ++i)
        EXPECT_EQ(alphaOf(target.getPixel32(11 + 2 * SIDE * int(i), 11)), alphaOf(p)) << "tick " << tick << " particle " << i;
      // A blank tick adds no entry, so after a gap the tick number would run ahead of the count.
      EXPECT_EQ(tick, int(alphas.size())) << "drawn on consecutive ticks from the first";
    }
    ASSERT_EQ(int(alphas.size()), k.life - 1);
    // With life 10, the draws happen at life 9 down to 1: five at full opacity (9 to 5), then four
    // fading.
    for (int i = 0; i < k.life - 5; ++i) EXPECT_EQ(alphas[size_t(i)], 255) << "draw " << i + 1;
    // Life 4, 3, 2 and 1 out of five, times 255.
    const int fading[] = {204, 153, 102, 51};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(alphas[size_t(k.life - 5 + i)], fading[i], 2) << "fading draw " << i + 1;
    EXPECT_TRUE(live().empty()) << "removed in its last update";
  }
}

TEST_F(Particles, FadingKeepsTheImagesColour) {
  particleArt();
  fx.init();
  fx.newSmokeEffect(0, 0);
  BlittedParticleEffect& e = newest();
  spreadOut(e, 50, 60, 2 * SIDE);
  // Taken from the image the particle really holds, because the state is not fixed by this test.
  const uint32_t colour = stateColour(stateOf(e.bitmaps[0]));
  while (e.life > 3) fx.updateAndRender(target, 0, 0);  // now life 3: drawn next at 0.4
  clearTarget();
  fx.updateAndRender(target, 0, 0);
  const uint32_t p = target.getPixel32(51, 61);
  EXPECT_NEAR(double(alphaOf(p)), 0.4 * 255, 2);
  for (int shift : {16, 8, 0})
    EXPECT_NEAR(double((p >> shift) & 255), double((colour >> shift) & 255), 3) << shift;
}

// Fractions on both sides of a half would show a full and a fading drawing rounding differently.
// Calling render directly keeps life and position as set here.
TEST_F(Particles, FadingImagesLieOnTheSamePixelsAsFullOnes) {
  BlittedParticleEffect e(tg.parts());
  e.bitmaps = {std::make_shared<rt::BitmapData>(SIDE, SIDE, true, 0xFFFF0000)};
  e.vxs = {0};
  e.vys = {0};
  for (double x : {10.0, 10.3, 10.5, 10.7, 11.49}) {
    e.xPoses = {x};
    e.yPoses = {x / 2};
    std::vector<std::pair<int, int>> corners;  // first lit pixel, full then fading
    for (int life : {10, 4}) {
      e.life = life;
      clearTarget();
      e.render(target, 0, 0);
      // Stays at -1 when nothing is lit. The check against 10 below then fails, so two blank
      // drawings cannot pass as equal.
      std::pair<int, int> corner{-1, -1};
      for (int y = 0; y < 20 && corner.first < 0; ++y)
        for (int px = 0; px < 20 && corner.first < 0; ++px)
          if (target.getPixel32(px, y)) corner = {px, y};
      corners.push_back(corner);
    }
    EXPECT_GE(corners[0].first, 10) << x;
    EXPECT_EQ(corners[0], corners[1]) << x;
  }
}

TEST_F(Particles, FirstDrawingIsTwoStepsOutFromThePoint) {
  particleArt();
  struct {
    double worldX, worldY, cameraX, cameraY;
  } cases[] = {{300, 200, 0, 0}, {1300.4, 950, 1000, 800}};
  for (auto& c : cases) {
    fx.init();
    fx.newMineExplosion(c.worldX, c.worldY);
    BlittedParticleEffect& e = newest();
    // Copied before the first update, so the expected positions rest on the speeds the effect was
    // made with.
    const std::vector<double> vxs = e.vxs, vys = e.vys;
    clearTarget();
    fx.updateAndRender(target, c.cameraX, c.cameraY);
    for (size_t i = 0; i < vxs.size(); ++i) {
      EXPECT_DOUBLE_EQ(e.xPoses[i], c.worldX + 2 * vxs[i]) << i;
      EXPECT_DOUBLE_EQ(e.yPoses[i], c.worldY + 2 * vys[i]) << i;
    }
    // Particle 0 flies fast up and to the left, clear of the others: its square is where it is.
    const int vx = int(std::floor(e.xPoses[0] - c.cameraX + 0.5)), vy = int(std::floor(e.yPoses[0] - c.cameraY + 0.5));
    EXPECT_EQ(rgbOf(target.getPixel32(vx, vy)), rgbOf(stateColour(stateOf(e.bitmaps[0]))));
    EXPECT_EQ(rgbOf(target.getPixel32(vx + SIDE - 1, vy + SIDE - 1)), rgbOf(stateColour(stateOf(e.bitmaps[0]))));
    // The pixel diagonally outside is bare, which together with the two opposite corners pins the
    // square to its rounded position.
    EXPECT_EQ(target.getPixel32(vx - 1, vy - 1), 0u);
  }
}

// New effects go to the back of the list but are painted first, so older effects end up on top.
TEST_F(Particles, NewestEffectIsDrawnFirstAndParticleZeroFirstWithinOne) {
  particleArt();
  fx.init();
  fx.newSmokeEffect(0, 0);
  fx.newMineExplosion(0, 0);
  BlittedParticleEffect& older = *live()[0];
  BlittedParticleEffect& newer = *live()[1];
  spreadOut(older, 100, 100, 0);  // every particle on one square
  spreadOut(newer, 100, 100, 0);
  fx.updateAndRender(target, 0, 0);
  // Over everything: the older effect's last particle.
  EXPECT_EQ(target.getPixel32(101, 101), stateColour(stateOf(older.bitmaps.back())));

  // Within one effect, each particle covers the one before it.
  fx.init();
  fx.newSmokeEffect(0, 0);
  BlittedParticleEffect& e = newest();
  spreadOut(e, 200, 100, SIDE / 2.0);  // each overlaps the next by half
  clearTarget();
  fx.updateAndRender(target, 0, 0);
  for (size_t i = 0; i + 1 < e.bitmaps.size(); ++i) {
    // For i = 0 this is column 202: particle 0 covers 200 to 203, particle 1 covers 202 to 205,
    // and particle 2 only starts at 204.
    const int x = 200 + int(i) * SIDE / 2 + SIDE / 2;  // covered by particles i and i + 1
    EXPECT_EQ(target.getPixel32(x, 101), stateColour(stateOf(e.bitmaps[i + 1]))) << i;
  }
}

TEST_F(Particles, NothingIsMadeOrHeardBeforeTheFirstRun) {
  particleArt();
  std::vector<std::string> heard;
  bombSoundArt(sound(), heard);
  fx.newMineExplosion(100, 100);
  fx.newSmokeEffect(100, 100);
  fx.newPlibBitsEffect(100, 100, shop().equippedPlib);
  // The list itself does not exist until init, which differs from a run with an empty list.
  EXPECT_FALSE(fx.liveEffects.has_value());
  EXPECT_TRUE(heard.empty());
  fx.updateAndRender(target, 0, 0);
  EXPECT_TRUE(targetEmpty());

  fx.init();
  fx.newSmokeEffect(100, 100);
  fx.newPlibBitsEffect(100, 100, shop().equippedPlib);
  EXPECT_TRUE(heard.empty()) << "only the explosion sounds";
  fx.newMineExplosion(100, 100);
  EXPECT_EQ(heard, std::vector<std::string>{"bomb"});
  EXPECT_EQ(live().size(), 3u);
}

TEST_F(Particles, EachRunStartsWithNoEffects) {
  particleArt();
  fx.init();
  fx.newMineExplosion(100, 100);
  fx.newSmokeEffect(300, 100);
  fx.updateAndRender(target, 0, 0);
  // Without something drawn here, the empty target after the second init would prove nothing.
  ASSERT_FALSE(targetEmpty());
  fx.init();
  EXPECT_TRUE(live().empty());
  clearTarget();
  fx.updateAndRender(target, 0, 0);
  EXPECT_TRUE(targetEmpty());
  // Effects of the new run are made afresh even when their objects are reused.
  fx.newSmokeEffect(300, 100);
  // A reused object must get its full life and particle count back, not what the last run left in
  // it.
  EXPECT_EQ(newest().life, 16);
  EXPECT_EQ(newest().xPoses.size(), 6u);
}

TEST_F(Particles, ParticleWhollyOutsideTheViewIsSkippedButMoves) {
  particleArt();
  // A target larger than the view shows what the view's edges leave out.
  rt::BitmapData big(700, 500, true, 0x00000000);
  fx.init();
  fx.newSmokeEffect(0, 0);
  BlittedParticleEffect& e = newest();
  // Parks the whole effect out of view, then brings back particle 0 alone, so any lit pixel is its
  // own.
  spreadOut(e, -100, -100, 0);
  e.xPoses[0] = 624;
  e.yPoses[0] = 100;
  e.vxs[0] = -2;
  const double expectedX[] = {622, 620, 618};
  // The view is 620 wide: at 622 and 620 the square lies wholly outside, at 618 its first two
  // columns are inside. The position advances even on skipped ticks.
  const bool drawn[] = {false, false, true};
  for (int t = 0; t < 3; ++t) {
    big.fillRect(big.rect(), 0);
    fx.updateAndRender(big, 0, 0);
    EXPECT_DOUBLE_EQ(e.xPoses[0], expectedX[t]);
    EXPECT_EQ(big.getPixel32(int(expectedX[t]) + 1, 101) != 0, drawn[t]) << "tick " << t + 1;
  }
  // The same at each edge, camera moved: just inside is drawn, the view's edge itself is not.
  struct {
    double x, y;
    bool drawn;
  } edges[] = {{619, 100, true}, {620, 100, false}, {100, 409, true}, {100, 410, false}, {100, 409.9, true}};
  // The case 409.9 rounds to row 410, below the view, yet is drawn: the cut-off goes by the
  // unrounded position. Only the larger target can show it.
  for (auto& c : edges) {
    spreadOut(e, -100, -100, 0);
    // Adding the camera offset turns the wanted view position into a world position.
    e.xPoses[0] = c.x + 50;
    e.yPoses[0] = c.y + 30;
    big.fillRect(big.rect(), 0);
    e.render(big, 50, 30);
    const int px = int(std::floor(c.x + 0.5)), py = int(std::floor(c.y + 0.5));
    EXPECT_EQ(big.getPixel32(px + 1, py + 1) != 0, c.drawn) << c.x << "," << c.y;
  }
}

TEST_F(Particles, ParticlesWithoutImagesAreSkipped) {
  particleArt(false);  // nothing converted yet
  fx.init();
  for (const Kind& k : KINDS) k.make(fx, 300, 200);
  for (auto& e : live())
    for (auto& b : e->bitmaps) EXPECT_FALSE(b);
  int ticks = 0;
  // The cap ends the loop if an effect is never removed.
  while (!live().empty() && ticks < 100) {
    fx.updateAndRender(target, 0, 0);
    ++ticks;
  }
  // Fish bits have life 24 and go in their 24th update, so missing images neither shorten nor
  // prolong a life.
  EXPECT_EQ(ticks, 24) << "the longest life still runs out";
  EXPECT_TRUE(targetEmpty());
}

}  // namespace
}  // namespace fxtest

// How each kind of effect is made: its speeds, places, life and images.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ParticleFixture.h"
#include "render/ExplosionSmokeParticles.h"
#include "render/MineExplosionParticles.h"
#include "render/PlibBitsParticles.h"

namespace fxtest {
namespace {

// Both ends are allowed values, with lo not above hi in the tables below.
struct Range {
  double lo, hi;
};
// Negative x is left and negative y is up. A box's place in its table is the particle's index, so
// the tables must follow the order in which the kinds make their particles.
struct SpeedBox {
  Range x, y;
};

// Speeds each particle may take, worked out from the kinds' tables (power times the factors).
const std::vector<SpeedBox> MINE = {
    {{-6, -4.8}, {-4.2, -1.8}}, {{4.8, 6}, {-4.2, -1.8}}, {{-6, -4.8}, {1.8, 4.2}}, {{4.8, 6}, {1.8, 4.2}},
    {{-0.6, 0}, {-3, -1.2}},    {{0, 0.6}, {-3, -1.2}},   {{-3.6, -1.2}, {0, 0.6}}, {{1.2, 3.6}, {0, 0.6}},
};
// With a power of 4, the first box's x of -4.4 to -3.2 stands for factors of -1.1 to -0.8.
const std::vector<SpeedBox> SMOKE = {
    {{-4.4, -3.2}, {-2.4, -1.2}}, {{-0.8, 0.8}, {-3.6, -1.6}}, {{3.2, 4.4}, {-2.4, -1.2}},
    {{-4.4, -3.2}, {1.2, 2.4}},   {{-0.8, 0.8}, {1.6, 3.6}},   {{3.2, 4.4}, {1.2, 2.4}},
};
const std::vector<SpeedBox> BITS_FIRST = {{{-5.5, -4}, {-3, -1.5}}, {{4, 5.5}, {-3, -1.5}}, {{-1, 1}, {2, 4.5}}};
// The first pattern turned upside down and listed in another order. Particle 0 has vx from -5.5 to
// -4 in the first and from -1 to 1 here, so a threshold of -2 tells them apart.
const std::vector<SpeedBox> BITS_SECOND = {{{-1, 1}, {-4.5, -2}}, {{-5.5, -4}, {1.5, 3}}, {{4, 5.5}, {1.5, 3}}};

// Collects, per particle, the smallest and largest speed seen, and fails on any outside its box.
struct Spread {
  // Stays empty until the first add, which gives it one box for each particle.
  std::vector<SpeedBox> seen;
  int samples = 0;
  void add(const BlittedParticleEffect& e, const std::vector<SpeedBox>& boxes, const char* what) {
    // A wrong number of particles leaves add here, before the boxes are indexed and without
    // counting the sample.
    ASSERT_EQ(e.vxs.size(), boxes.size()) << what;
    // The ranges start inside out, so the first speed seen replaces both ends.
    if (seen.empty())
      for (size_t i = 0; i < boxes.size(); ++i) seen.push_back({{1e9, -1e9}, {1e9, -1e9}});
    for (size_t i = 0; i < boxes.size(); ++i) {
      const double vx = e.vxs[i], vy = e.vys[i];
      EXPECT_TRUE(vx >= boxes[i].x.lo - 1e-9 && vx <= boxes[i].x.hi + 1e-9) << what << " particle " << i << " vx " << vx;
      EXPECT_TRUE(vy >= boxes[i].y.lo - 1e-9 && vy <= boxes[i].y.hi + 1e-9) << what << " particle " << i << " vy " << vy;
      seen[i].x.lo = std::min(seen[i].x.lo, vx);
      seen[i].x.hi = std::max(seen[i].x.hi, vx);
      seen[i].y.lo = std::min(seen[i].y.lo, vy);
      seen[i].y.hi = std::max(seen[i].y.hi, vy);
    }
    ++samples;
  }
  // Enough draws fill each box nearly to both ends: a wrong factor shows as a gap.
  void expectFilled(const std::vector<SpeedBox>& boxes, const char* what) const {
    // Also fails when no effect was ever added, as seen is then empty.
    ASSERT_EQ(seen.size(), boxes.size()) << what;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (auto [r, s] : {std::pair{boxes[i].x, seen[i].x}, std::pair{boxes[i].y, seen[i].y}}) {
        // The extremes seen must come within a twentieth of the range from each end. For -5.5 to
        // -4 that is 0.075, so some draw must fall below -5.425. With 400 even draws the chance of
        // missing one end is 0.95 to the power 400, about one in a billion.
        const double slack = 0.05 * (r.hi - r.lo);
        EXPECT_LT(s.lo, r.lo + slack) << what << " particle " << i;
        EXPECT_GT(s.hi, r.hi - slack) << what << " particle " << i;
      }
    }
  }
};

TEST_F(Particles, SpeedsOfEachKindCoverTheirTables) {
  particleArt();
  MineExplosionParticles mine(tg.parts());
  ExplosionSmokeParticles smoke(tg.parts());
  PlibBitsParticles bits(tg.parts());
  Spread mineSpread, smokeSpread, firstSpread, secondSpread;
  // The same three effects are remade 400 times, so this also relies on newEffect replacing the
  // old speeds and not adding to them.
  for (int n = 0; n < 400; ++n) {
    mine.newEffect(100, 200);
    mineSpread.add(mine, MINE, "mine");
    smoke.newEffect(100, 200);
    smokeSpread.add(smoke, SMOKE, "smoke");
    bits.newEffect(100, 200);
    // The first pattern throws particle 0 up and left fast, the second nearly straight up.
    if (bits.vxs[0] < -2) firstSpread.add(bits, BITS_FIRST, "bits, first pattern");
    else secondSpread.add(bits, BITS_SECOND, "bits, second pattern");
  }
  mineSpread.expectFilled(MINE, "mine");
  smokeSpread.expectFilled(SMOKE, "smoke");
  firstSpread.expectFilled(BITS_FIRST, "bits, first pattern");
  secondSpread.expectFilled(BITS_SECOND, "bits, second pattern");
  // Each pattern is an even chance.
  EXPECT_GT(firstSpread.samples, 140);
  // An even chance gives about 200 of 400 with a standard deviation of 10, so 140 lies six
  // deviations below and a fair choice practically never fails.
  EXPECT_GT(secondSpread.samples, 140);
}

TEST_F(Particles, EachKindStartsOneStepOutWithItsLifeAndStraightFlight) {
  particleArt();
  struct Case {
    const char* kind;
    std::shared_ptr<BlittedParticleEffect> effect;
    size_t particles;
    int life;
    int power;
  } cases[] = {
      {"mine", std::make_shared<MineExplosionParticles>(tg.parts()), 8, 10, 6},
      {"smoke", std::make_shared<ExplosionSmokeParticles>(tg.parts()), 6, 16, 4},
      {"bits", std::make_shared<PlibBitsParticles>(tg.parts()), 3, 24, 5},
  };
  EXPECT_EQ(MineExplosionParticles(tg.parts()).power, 6);
  EXPECT_EQ(ExplosionSmokeParticles(tg.parts()).power, 4);
  EXPECT_EQ(PlibBitsParticles(tg.parts()).power, 5);
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    BlittedParticleEffect& e = *c.effect;
    for (int again = 0; again < 2; ++again) {  // a reused effect starts over
      e.newEffect(-30.5, 1200);
      EXPECT_EQ(e.life, c.life);
      ASSERT_EQ(e.bitmaps.size(), c.particles);
      ASSERT_EQ(e.xPoses.size(), c.particles);
      ASSERT_EQ(e.yPoses.size(), c.particles);
      ASSERT_EQ(e.vys.size(), c.particles);
      // No gravity and no damping, so the speeds drawn at the start hold for the effect's whole
      // life.
      EXPECT_EQ(e.gravityFactor, 0);
      EXPECT_EQ(e.dampingMult, 1);
      for (size_t i = 0; i < c.particles; ++i) {
        // newEffect has already taken the first step: a particle drawn with vx = 5 starts at
        // -25.5, not at -30.5.
        EXPECT_DOUBLE_EQ(e.xPoses[i], -30.5 + e.vxs[i]) << i;
        EXPECT_DOUBLE_EQ(e.yPoses[i], 1200 + e.vys[i]) << i;
      }
    }
  }
}

TEST_F(Particles, ImagesComeFromEachKindsStatesAndAreShuffled) {
  particleArt();
  struct Case {
    const char* kind;
    std::function<std::shared_ptr<BlittedParticleEffect>()> make;
    // Repeats count: the explosion uses four images twice over for its eight particles, the smoke
    // six different ones.
    std::vector<int> states;  // sorted
  } cases[] = {
      {"mine", [this] { return std::make_shared<MineExplosionParticles>(tg.parts()); }, {1, 1, 2, 2, 3, 3, 4, 4}},
      {"smoke", [this] { return std::make_shared<ExplosionSmokeParticles>(tg.parts()); }, {5, 6, 7, 8, 9, 10}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto e = c.make();
    // For each particle's place, how often each image state turned up there.
    std::vector<std::map<int, int>> perPlace(c.states.size());
    for (int n = 0; n < 300; ++n) {
      e->newEffect(0, 0);
      std::vector<int> got;
      for (size_t i = 0; i < e->bitmaps.size(); ++i) {
        got.push_back(stateOf(e->bitmaps[i]));
        ++perPlace[i][got.back()];
      }
      // Sorting takes the shuffle out, leaving the set of images, repeats included, to compare.
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, c.states);
    }
    // Shuffled: every particle shows every image of the kind now and then.
    std::set<int> distinct(c.states.begin(), c.states.end());
    for (size_t i = 0; i < perPlace.size(); ++i) EXPECT_EQ(perPlace[i].size(), distinct.size()) << "particle " << i;
  }
}

TEST_F(Particles, FishBitsShowTheEquippedSkin) {
  particleArt();
  // Three states lie between one skin and the next: 11 + 3 * (skin - 1), so skin 3 shows
  // particle17.
  const int expected[] = {11, 14, 17, 20, 23, 26};
  PlibBitsParticles bits(tg.parts());
  for (int skin = 1; skin <= 6; ++skin) {
    // Must be set before newEffect, which picks the images; all three bits then show the same one.
    bits.skin = skin;  // as the run hands it the shop's equipped skin
    EXPECT_EQ(PlibBitsParticles::stateForSkin(skin), "particle" + std::to_string(expected[skin - 1]));
    bits.newEffect(0, 0);
    ASSERT_EQ(bits.bitmaps.size(), 3u);
    for (auto& b : bits.bitmaps) EXPECT_EQ(stateOf(b), expected[skin - 1]) << "skin " << skin;
  }
}

TEST_F(Particles, MakingAnEffectDrawsItsShareOfRandomNumbers) {
  particleArt();
  // Two draws per particle for its speeds (and one for the fish bits' pattern), then two per swap,
  // twice as many swaps as particles.
  struct Case {
    const char* kind;
    std::shared_ptr<BlittedParticleEffect> effect;
    int draws;
  } cases[] = {
      {"mine", std::make_shared<MineExplosionParticles>(tg.parts()), 16 + 32},
      {"smoke", std::make_shared<ExplosionSmokeParticles>(tg.parts()), 12 + 24},
      {"bits", std::make_shared<PlibBitsParticles>(tg.parts()), 1 + 6 + 12},
  };
  for (auto& c : cases) {
    tg.random().seed(77);
    std::vector<double> sequence;
    // Records one number more than the effect should draw. After reseeding, the mine effect should
    // use up 48 numbers (indexes 0 to 47), so the next one must equal sequence[48]. One draw more
    // or less would shift everything taken from this generator afterwards.
    for (int i = 0; i <= c.draws; ++i) sequence.push_back(tg.random().random());
    tg.random().seed(77);
    c.effect->newEffect(0, 0);
    EXPECT_EQ(tg.random().random(), sequence[size_t(c.draws)]) << c.kind;
  }
}

TEST_F(Particles, ShufflingKeepsEveryImage) {
  particleArt();
  ExplosionSmokeParticles e(tg.parts());
  e.newEffect(0, 0);
  const auto before = e.bitmaps;
  bool moved = false;
  for (int n = 0; n < 20; ++n) {
    e.randomiseBitmaps();
    auto a = e.bitmaps, b = before;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // Compares with the first order and not the previous one; one difference in 20 shuffles is
    // enough, as a shuffle may happen to restore it.
    moved = moved || e.bitmaps != before;
  }
  EXPECT_TRUE(moved);
  BlittedParticleEffect empty(tg.parts());
  empty.randomiseBitmaps();  // no particles: nothing to draw from
  EXPECT_TRUE(empty.bitmaps.empty());
}

TEST_F(Particles, UpdateMovesThenDampsAndPullsDown) {
  // The rows fit vy = vy * damping + 0.5 * gravity, applied after the move. In the second, vy 0
  // becomes 0.5, so y goes 20, 20, 20.5 while vx halves from 4 to 2. In the third, 1 becomes 1 +
  // 0.5 * 2 = 2, so y goes 20, 21, 23.
  struct {
    double vx, vy, gravity, damping;
    double x1, y1, x2, y2;  // after one and two updates, from (10, 20)
  } cases[] = {
      {3, -2, 0, 1, 13, 18, 16, 16},
      {4, 0, 1, 0.5, 14, 20, 16, 20.5},
      {-2, 1, 2, 1, 8, 21, 6, 23},
  };
  for (auto& c : cases) {
    BlittedParticleEffect e(tg.parts());
    e.xPoses = {10};
    e.yPoses = {20};
    e.vxs = {c.vx};
    e.vys = {c.vy};
    // Moving a particle needs no image, so a null one will do.
    e.bitmaps = {nullptr};
    e.gravityFactor = c.gravity;
    e.dampingMult = c.damping;
    // Two updates use this up; the third must neither move the particle nor take life below zero.
    e.life = 2;
    e.update();
    EXPECT_DOUBLE_EQ(e.xPoses[0], c.x1);
    EXPECT_DOUBLE_EQ(e.yPoses[0], c.y1);
    e.update();
    EXPECT_DOUBLE_EQ(e.xPoses[0], c.x2);
    EXPECT_DOUBLE_EQ(e.yPoses[0], c.y2);
    EXPECT_EQ(e.life, 0);
    e.update();  // no life left: it stands still
    EXPECT_DOUBLE_EQ(e.xPoses[0], c.x2);
    EXPECT_EQ(e.life, 0);
  }
}

TEST_F(Particles, EffectsMadeBeforeTheArtIsConvertedHaveNoImages) {
  particleArt(false);
  // Convert only up to the first state: two of the explosion's eight particles have art.
  while (!pre().getPreRenderedFrame("particles", "particle1", 1)) pre().onePreRenderCycle();
  MineExplosionParticles mine(tg.parts());
  mine.newEffect(300, 200);
  int withArt = 0;
  for (auto& b : mine.bitmaps) withArt += b != nullptr;
  // The explosion uses state 1 twice. The shuffle can put those two anywhere, so they are counted
  // and not looked up by index.
  EXPECT_EQ(withArt, 2);
  PlibBitsParticles bits(tg.parts());
  bits.newEffect(300, 200);
  // The fish bits' states start at 11 whatever the skin, and conversion stopped at the first, so
  // the effect is made with its three images empty.
  for (auto& b : bits.bitmaps) EXPECT_FALSE(b);
}

}  // namespace
}  // namespace fxtest

#include <array>
#include <cmath>
#include <map>

#include "run/SectionFactory.h"
#include "run/CoinSection.h"
#include "run/MineSection.h"
#include "run/TentieSection.h"
#include "run/sections/SectionFixture.h"

namespace {

class Factory : public SectionTest {};

// The run's first request gives coins whatever the difficulty; the one after it is drawn.
TEST_F(Factory, FirstRequestOfARunIsCoinsAtAnyDifficulty) {
  for (double d : {2.0, 4.5, 7.0}) {
    SCOPED_TRACE(d);
    run->factory.firstSection = true;  // as every run starts
    run->factory.lastSection = -1;     // and every tick
    run->factory.currentMaxSectionDifficulty = d;
    auto first = run->factory.getNewSection(0, 0, DEPTH);
    EXPECT_EQ(first->sectionType, GameSection::COINS);
    EXPECT_NE(dynamic_cast<CoinSection*>(first.get()), nullptr);
    EXPECT_FALSE(run->factory.firstSection);
    EXPECT_EQ(run->factory.lastSection, GameSection::COINS);
  }
  // At D = 2 with the memory left at coins, the next request can only be mines.
  run->factory.currentMaxSectionDifficulty = 2;
  for (int i = 0; i < 20; ++i) {
    run->factory.lastSection = GameSection::COINS;
    EXPECT_EQ(run->factory.getNewSection(0, 0, DEPTH)->sectionType, GameSection::MINES);
  }
}

struct DrawCase {
  const char* name;
  double d;
  int addOn;         // equipped add-on
  bool addOnActive;  // still working
  bool sleepingPills;
  // Types the rules keep out; the rest share the draw by their weights.
  std::vector<int> excluded;
};

// Each whole type below D has weight 1, the newest type the fraction of D; excluded types are
// drawn again, so their share spreads over the rest.
std::array<double, 7> expectedShares(const DrawCase& c, const std::array<bool, 7>& present) {
  std::array<double, 7> w{};
  double total = 0;
  for (int k = 0; k < 7; ++k) {
    double weight = k + 1 <= c.d ? 1.0 : (k < c.d ? c.d - k : 0.0);
    bool out = !present[k];
    for (int e : c.excluded) out = out || e == k;
    w[k] = out ? 0 : weight;
    total += w[k];
  }
  for (auto& x : w) x /= total;
  return w;
}

TEST_F(Factory, DrawsFollowTheDifficultyAndTheExclusions) {
  using G = GameSection;
  const std::vector<DrawCase> cases = {
      {"D2", 2, PlibShop::NOTHING, true, false, {}},
      {"D2.5", 2.5, PlibShop::NOTHING, true, false, {}},
      {"D7 no fin", 7, PlibShop::NOTHING, true, false, {G::GROUPER}},
      {"D7 fin", 7, PlibShop::FIN, true, false, {}},
      {"D7 helmet intact", 7, PlibShop::HELMET, true, false, {G::GROUPER}},
      {"D7 helmet taken its hit", 7, PlibShop::HELMET, false, false, {}},
      {"D7 sleeping pills", 7, PlibShop::NOTHING, true, true, {G::GROUPER, G::ANGLER}},
      {"D7 fin sleeping pills", 7, PlibShop::FIN, true, true, {G::ANGLER}},
  };
  // Which kinds this build can make: a forced companion of each kind tells (only unexcluded ones
  // can be forced, so probe with everything allowed).
  std::array<bool, 7> present{};
  {
    shop().equippedAddOn = PlibShop::FIN;
    run->factory.firstSection = false;
    run->factory.currentMaxSectionDifficulty = 7;
    random().seed(99);
    for (int i = 0; i < 2000; ++i) {
      run->factory.lastSection = -1;
      present[size_t(run->factory.getNewSection(0, 0, DEPTH)->sectionType)] = true;
    }
  }
  ASSERT_TRUE(present[G::COINS] && present[G::MINES] && present[G::TENTIES]);

  constexpr int N = 6000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetAll();
    shop().equippedAddOn = c.addOn;
    hero.addOnActive = c.addOnActive;
    run->sleepingPills = c.sleepingPills;
    run->factory.firstSection = false;
    run->factory.currentMaxSectionDifficulty = c.d;
    random().seed(7);
    std::array<int, 9> counts{};
    for (int i = 0; i < N; ++i) {
      run->factory.lastSection = -1;  // as the run does before every tick's spawning
      auto s = run->factory.getNewSection(0, 0, DEPTH);
      ASSERT_GE(s->sectionType, 0);
      ASSERT_LT(s->sectionType, 7);
      ++counts[size_t(s->sectionType)];
    }
    const auto want = expectedShares(c, present);
    for (int k = 0; k < 7; ++k) {
      const double got = double(counts[size_t(k)]) / N;
      // Five standard deviations of the share over N draws.
      const double p = want[size_t(k)];
      EXPECT_NEAR(got, p, 5 * std::sqrt(p * (1 - p) / N) + 0.002) << "type " << k;
      if (want[size_t(k)] == 0) {
        EXPECT_EQ(counts[size_t(k)], 0) << "type " << k;
      }
    }
  }
}

TEST_F(Factory, AForcedMinesAfterMinesInTheSameTickIsADenseField) {
  run->factory.firstSection = false;
  run->factory.lastSection = GameSection::MINES;
  auto s = run->factory.getNewSection(1000, 0, DEPTH, true, GameSection::MINES);
  auto* mines = dynamic_cast<MineSection*>(s.get());
  ASSERT_NE(mines, nullptr);
  EXPECT_TRUE(mines->extraMines);
  EXPECT_EQ(mines->sectionItems.size(), 16u);
  // An unforced mine section is never dense.
  run->factory.currentMaxSectionDifficulty = 2;
  for (int i = 0; i < 30; ++i) {
    run->factory.lastSection = GameSection::COINS;
    auto drawn = run->factory.getNewSection(1000, 0, DEPTH);
    EXPECT_FALSE(static_cast<MineSection&>(*drawn).extraMines);
  }
}

TEST_F(Factory, AForcedCoinsAfterAnemonesInTheSameTickIsCoins) {
  run->factory.firstSection = false;
  run->factory.lastSection = GameSection::TENTIES;
  auto s = run->factory.getNewSection(0, DEPTH - 240, DEPTH, true, GameSection::COINS);
  EXPECT_NE(dynamic_cast<CoinSection*>(s.get()), nullptr);
  EXPECT_EQ(run->factory.lastSection, GameSection::COINS);
}

// What the batch holds after the drawn section, by the drawn section's type.
std::vector<int> companions(int first, bool mayhem) {
  using G = GameSection;
  std::vector<int> c;
  if (first == G::TENTIES) c.push_back(G::COINS);
  if (first == G::ANGLER) return {G::MINES};
  if (first == G::GROUPER) c.push_back(G::TENTIES);
  if (mayhem) c.push_back(G::MINES);
  return c;
}

TEST_F(Factory, BatchesBringTheirCompanionsInTheSameTick) {
  for (bool mayhem : {false, true}) {
    std::map<int, int> seen;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
      resetAll();
      random().seed(seed);
      shop().equippedAddOn = PlibShop::FIN;  // lets groupers come too
      if (mayhem) shop().equippedAwesome = PlibShop::MAYHEM;
      run->factory.firstSection = seed % 10 == 1;  // now and then the run's first batch
      run->factory.currentMaxSectionDifficulty = 7;
      run->factory.lastSection = -1;
      std::vector<std::shared_ptr<GameSection>> batch;
      const double xPos = 5000 + seed, yPos = 0;
      run->factory.spawnBatch(batch, xPos, yPos, DEPTH);
      ASSERT_FALSE(batch.empty());
      const int first = batch[0]->sectionType;
      ++seen[first];
      const auto want = companions(first, mayhem);
      ASSERT_EQ(batch.size(), want.size() + 1) << "first " << first << " mayhem " << mayhem;
      for (size_t i = 0; i < want.size(); ++i) {
        const auto& s = *batch[i + 1];
        EXPECT_EQ(s.sectionType, want[i]) << "first " << first;
        if (s.sectionType == GameSection::MINES) {
          // Forced mines are the dense field, two view widths ahead.
          auto& m = static_cast<const MineSection&>(s);
          EXPECT_TRUE(m.extraMines);
          ASSERT_EQ(m.sectionItems.size(), 16u);
          const int firstX = m.sectionItems[0]->worldX;
          EXPECT_GE(firstX, int(xPos) + 1240 + 120);
          EXPECT_LE(firstX, int(xPos) + 1240 + 99 + 239);
        }
        if (first == GameSection::TENTIES && s.sectionType == GameSection::COINS) {
          // The anemones' coins hang near the seabed: anchored at depth - 240, not at the camera
          // (whose anchor would put them no lower than 199); even the tallest pattern, lifted
          // off the seabed, starts at 304.
          for (auto& coin : s.sectionItems) {
            EXPECT_GE(coin->worldY, DEPTH - 432 - 64);  // nine rows lifted 112 off the seabed
            EXPECT_LE(coin->worldY, DEPTH - 112);
          }
        }
      }
    }
    EXPECT_GT(seen[GameSection::COINS], 0);
    EXPECT_GT(seen[GameSection::MINES], 0);
    EXPECT_GT(seen[GameSection::TENTIES], 0);
  }
}

// A new game's factory starts as a fresh run, whatever another game's has been through.
TEST_F(Factory, EachGameHasItsOwnFactoryStartingFresh) {
  run->factory.firstSection = false;
  run->factory.currentMaxSectionDifficulty = 6.5;
  run->factory.lastSection = GameSection::TENTIES;
  testgame::TestGame other;
  EXPECT_TRUE(other.run().factory.firstSection);
  EXPECT_EQ(other.run().factory.currentMaxSectionDifficulty, 2);
  EXPECT_EQ(other.run().factory.lastSection, -1);
  EXPECT_FALSE(run->factory.firstSection);
  EXPECT_EQ(run->factory.lastSection, GameSection::TENTIES);
}

}  // namespace

namespace {

// The batches a game's factory draws, `n` of them from `seed` at the top difficulty (every batch
// killed before the next, as the run does), recorded as the kinds in each.
struct BatchDrawer {
  testgame::TestGame game;
  explicit BatchDrawer(uint64_t seed) {
    game.random().seed(seed);
    game.run().factory.firstSection = false;
    game.run().factory.currentMaxSectionDifficulty = SectionFactory::maxDifficulty();
  }
  std::vector<int> next() {
    SectionFactory& f = game.run().factory;
    f.lastSection = -1;
    std::vector<std::shared_ptr<GameSection>> batch;
    f.spawnBatch(batch, 5000, 0, 800);
    std::vector<int> kinds;
    for (auto& s : batch) {
      kinds.push_back(s->sectionType);
      kinds.push_back(int(s->sectionItems.size()));
      s->kill();
    }
    return kinds;
  }
};

// Two games' factories side by side, their draws interleaved batch by batch, each draw what it
// would alone: their random sources, difficulties and pools are their own.
TEST_F(Factory, TwoGamesDrawTheirOwnBatchesInterleaved) {
  constexpr int BATCHES = 40;
  std::vector<std::vector<int>> aloneA, aloneB, sideA, sideB;
  {
    BatchDrawer a(5);
    for (int i = 0; i < BATCHES; ++i) aloneA.push_back(a.next());
  }
  {
    BatchDrawer b(9);
    for (int i = 0; i < BATCHES; ++i) aloneB.push_back(b.next());
  }
  BatchDrawer a(5), b(9);
  for (int i = 0; i < BATCHES; ++i) {
    sideA.push_back(a.next());
    sideB.push_back(b.next());
  }
  EXPECT_EQ(sideA, aloneA);
  EXPECT_EQ(sideB, aloneB);
  EXPECT_NE(aloneA, aloneB);
}

}  // namespace

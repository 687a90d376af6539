#include <cmath>
#include <set>

#include "run/SectionFactory.h"
#include "run/SectionKinds.h"
#include "run/CoinSection.h"
#include "run/MineSection.h"
#include "run/TentieSection.h"
#include "run/sections/SectionFixture.h"

namespace {

class ItemScanTest : public SectionTest {};

TEST_F(ItemScanTest, PooledClipsGoBackToFrameOneAndTheLastOneComesBackFirst) {
  Probe<CoinSection> s(ctx());
  s.init(0, 0, DEPTH);
  s.sectionItems.clear();
  s.add<CoinSectionItem>(100, 100);
  s.add<CoinSectionItem>(150, 100);
  s.add<CoinSectionItem>(200, 100);
  s.layoutDone();
  auto other = std::make_shared<rt::DisplayObjectContainer>();
  container->addChild(other);  // something already in the container
  rt::MovieClip* a = s.takeClip(0, *container);
  rt::MovieClip* b = s.takeClip(1, *container);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // New clips go beneath everything already there.
  EXPECT_EQ(container->getChildAt(0).get(), b);
  EXPECT_EQ(container->getChildAt(1).get(), a);
  EXPECT_EQ(s.takeClip(0, *container), a);  // an item keeps the clip it has
  a->gotoAndStop(7);
  s.removeClip(0);
  s.removeClip(1);
  s.removeClip(1);  // no clip: nothing happens
  EXPECT_EQ(s.sectionItems[0]->clip, nullptr);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->currentFrame(), 1);
  ASSERT_EQ(s.clipPool.size(), 2u);
  EXPECT_EQ(s.takeClip(2, *container), b);  // the last pooled
  EXPECT_EQ(s.takeClip(0, *container), a);
  EXPECT_EQ(s.clipsMade(), 2);
  EXPECT_TRUE(s.clipPool.empty());
}

// Scrolls the view over a section and checks the pool's bound every tick: the clips on show
// are exactly the section's children in the container, and the section never made more clips
// than it had items with clips at once.
struct Scroll {
  int peakShown = 0;
  int ticks = 0;
};

template <class Section>
Scroll scrollOver(Section& s, rt::DisplayObjectContainer& container, YourPlib& hero, double step, int maxTicks) {
  Scroll r;
  double viewX = s.sectionStart;
  while (s.live && r.ticks < maxTicks) {
    s.update(container, viewX, 200, hero);
    int shown = 0;
    for (auto& it : s.sectionItems) {
      if (!it->clip) continue;
      ++shown;
      EXPECT_EQ(it->clip->parent(), &container);
    }
    EXPECT_EQ(container.numChildren(), shown);
    r.peakShown = std::max(r.peakShown, shown);
    EXPECT_LE(s.clipsMade(), r.peakShown);
    EXPECT_EQ(int(s.clipPool.size()) + shown, s.clipsMade());
    viewX += step;
    ++r.ticks;
  }
  return r;
}

TEST_F(ItemScanTest, ASectionHoldsNoMoreClipsThanItHadItemsInView) {
  heroAt(-10000, -10000);
  for (uint64_t seed : {3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    random().seed(seed);
    {
      CoinSection s(ctx());
      s.init(0, 200, DEPTH);
      const size_t items = s.sectionItems.size();
      auto r = scrollOver(s, *container, hero, 10, 100000);
      EXPECT_FALSE(s.live);
      EXPECT_GT(r.peakShown, 0);
      EXPECT_LT(size_t(s.clipsMade()), items);  // reused, not one per coin
    }
    {
      MineSection s(ctx());
      s.init(0, 200, DEPTH);
      auto r = scrollOver(s, *container, hero, 10, 100000);
      EXPECT_FALSE(s.live);
      EXPECT_GT(r.peakShown, 0);
    }
    {
      TentieSection s(ctx());
      s.init(0, 200, DEPTH);
      auto r = scrollOver(s, *container, hero, 10, 100000);
      EXPECT_FALSE(s.live);
      EXPECT_GT(r.peakShown, 0);
    }
    EXPECT_EQ(container->numChildren(), 0);
  }
}

TEST_F(ItemScanTest, ASectionWithNoItemsEndsAtItsFirstUpdate) {
  CoinSection c(ctx());
  MineSection m(ctx());
  TentieSection t(ctx());
  for (GameSection* s : std::initializer_list<GameSection*>{&c, &m, &t}) {
    SCOPED_TRACE(s->sectionType);
    s->init(0, 0, DEPTH);
    s->sectionItems.clear();
    s->sectionEnd = 100000;
    EXPECT_TRUE(s->live);
    s->update(*container, 0, 0, hero);
    EXPECT_FALSE(s->live);
  }
}

// Every kind the factory makes, shown for a while and then killed, leaves nothing behind.
TEST_F(ItemScanTest, KillLeavesNoClipInAnyContainer) {
  shop().equippedAddOn = PlibShop::FIN;
  run->factory.firstSection = false;
  run->factory.currentMaxSectionDifficulty = 7;
  std::set<int> killedKinds;
  heroAt(-10000, -10000);
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    random().seed(seed);
    run->factory.lastSection = -1;
    auto s = run->factory.getNewSection(0, 200, DEPTH);
    auto front = std::make_shared<rt::DisplayObjectContainer>();
    auto behind = std::make_shared<rt::DisplayObjectContainer>();
    // Half the ticks in each container, as a section moving between list places would be.
    double viewX = 0;
    int shownAtKill = 0;
    for (int t = 0; t < 400 && s->live; ++t) {
      s->update(t % 2 ? *front : *behind, viewX, 200, hero);
      viewX += 5;
      shownAtKill = front->numChildren() + behind->numChildren();
      if (shownAtKill > 0 && t > 100) break;
    }
    s->kill();
    EXPECT_FALSE(s->live);
    EXPECT_TRUE(s->sectionItems.empty());
    EXPECT_TRUE(s->clipPool.empty());
    // Nothing of the section is left; only coin sparkles, which live on by themselves, may stay.
    for (auto* c : {front.get(), behind.get()}) {
      for (auto& child : c->children()) {
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(child);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->definition(), rt::Library::instance().clip("CoinSparkle"))
            << "kind " << s->sectionType;
      }
    }
    if (shownAtKill > 0) killedKinds.insert(s->sectionType);
  }
  EXPECT_GE(killedKinds.size(), 5u);
}

// The sections' part of the run, batch after batch, with the hero swimming a wave through them:
// every tick the clips on show are in the containers and nothing piles up from batch to batch.
TEST_F(ItemScanTest, BatchAfterBatchNothingPilesUp) {
  shop().equippedAddOn = PlibShop::FIN;
  run->factory.firstSection = true;  // as a run starts
  auto main = std::make_shared<rt::DisplayObjectContainer>();
  auto behind = std::make_shared<rt::DisplayObjectContainer>();
  std::vector<std::shared_ptr<GameSection>> sections;
  std::set<int> kinds;
  size_t clipsAtQuarter = 0;
  constexpr int TICKS = 40000;
  double viewX = 0;
  for (int t = 0; t < TICKS; ++t) {
    if (run->factory.currentMaxSectionDifficulty < SectionFactory::maxDifficulty())
      run->factory.currentMaxSectionDifficulty =
          std::min<double>(SectionFactory::maxDifficulty(), run->factory.currentMaxSectionDifficulty + 0.001);
    run->factory.lastSection = -1;
    hero.wx = viewX + 128;
    hero.wy = 400 + 250 * std::sin(t / 40.0);
    if (hero.killed) {
      hero.killed = false;
      hero.lives = 3;
    }
    hero.lostControl = false;
    if (sections.empty()) {
      run->factory.spawnBatch(sections, viewX, 200, DEPTH);
      for (auto& s : sections) kinds.insert(s->sectionType);
    }
    for (int i = int(sections.size()) - 1; i >= 0; --i) {
      auto& s = sections[size_t(i)];
      auto& into = (findSectionKind(s->sectionType)->layer == SectionKind::Layer::BehindSeabed || i == 1) ? *behind : *main;
      s->update(into, viewX, hero.wy - 200, hero);
      if (!s->live) {
        s->kill();
        sections.erase(sections.begin() + i);
      }
    }
    clipTick();
    viewX += 10;
    if (t == TICKS / 4) clipsAtQuarter = rt::MovieClip::liveClipCount();
  }
  for (auto& s : sections) s->kill();
  sections.clear();
  // Every kind has come by, and what is left is at most a few sparkles finishing.
  EXPECT_EQ(kinds.size(), sectionKinds().size());
  EXPECT_LE(main->numChildren() + behind->numChildren(), 12);
  EXPECT_LE(rt::MovieClip::liveClipCount(), clipsAtQuarter + 50);
}

}  // namespace

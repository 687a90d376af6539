#include <atomic>
#include <cstdlib>
#include <functional>

#include "run/SectionFactory.h"
#include "run/SectionKinds.h"
#include "run/CoinSection.h"
#include "run/GrouperSection.h"
#include "run/MineSection.h"
#include "run/OysterSection.h"
#include "run/StarPlibSection.h"
#include "run/TentieSection.h"
#include "run/sections/SectionFixture.h"
#include "support/CountingAllocator.h"

// Every allocation of this program is counted while armed.
using testalloc::allocations;
using testalloc::armed;

namespace {

class SectionAllocation : public SectionTest {
 protected:
  // Allocations made by the section's updates over `ticks` ticks, the view moving `step` a tick.
  long countUpdates(GameSection& s, double& viewX, double viewY, double step, int ticks) {
    allocations = 0;
    armed = true;
    for (int t = 0; t < ticks && s.live; ++t) {
      s.update(*container, viewX, viewY, hero);
      viewX += step;
    }
    armed = false;
    return allocations.load();
  }
  // What may bring new timeline children: clips made, clips given back (they return to frame 1)
  // and looks changing frames.
  struct Looks {
    int made = 0, shown = 0, frames = 0;
    bool operator==(const Looks&) const = default;
  };
  static Looks looks(const GameSection& s) {
    Looks l;
    l.made = s.clipsMade();
    for (const auto& it : s.sectionItems) {
      if (!it->clip) continue;
      ++l.shown;
      l.frames += it->clip->currentFrame();
    }
    return l;
  }
};

// Once a field is in view, drifting, turning, scrolling, pooling clips and retiring mines
// allocate nothing; only clips for mines that come into view for the first time may.
TEST_F(SectionAllocation, MinesScrollingPastAllocateNothingOnceTheirClipsExist) {
  heroAt(-10000, -10000);
  random().seed(2);
  MineSection s(ctx());
  s.extraMines = true;
  s.init(0, 0, DEPTH);
  // First pass over the field makes the clips.
  double viewX = 0;
  const int before = s.clipsMade();
  countUpdates(s, viewX, 200, 6, 300);
  ASSERT_GT(s.clipsMade(), before);
  // From here no more clips are needed than the peak already made, so a tick allocates only
  // when a new clip must be made.
  int made = s.clipsMade();
  long extra = 0;
  for (int t = 0; t < 300 && s.live; ++t) {
    const long a = countUpdates(s, viewX, 200, 6, 1);
    if (s.clipsMade() == made) {
      extra += a;
    }
    made = s.clipsMade();
  }
  EXPECT_EQ(extra, 0);
}

TEST_F(SectionAllocation, AnemonesHoldingAndRetiringAllocateNothing) {
  Probe<TentieSection> s(ctx());
  s.init(0, 0, DEPTH);
  s.sectionItems.clear();
  for (int i = 0; i < 4; ++i) s.add<TentieSectionItem>(900 + 200 * i, DEPTH - 32);
  s.layoutDone();
  s.sectionEnd = 100000;
  s.update(*container, 800, 400, hero);  // the clips are taken
  ASSERT_EQ(s.clipsMade(), 4);
  // A hold in progress, then the view moving on until they all retire.
  auto& a = static_cast<TentieSectionItem&>(*s.sectionItems[0]);
  a.gotPlib = true;
  a.spitOutCountDown = 5;
  heroAt(-10000, -10000);
  double viewX = 800;
  EXPECT_EQ(countUpdates(s, viewX, 400, 10, 200), 0);
  EXPECT_TRUE(s.sectionItems.empty());
}

TEST_F(SectionAllocation, CoinsWaitingOutsideTheViewAllocateNothing) {
  // Coins ahead of the view: the walk stops at the first one each tick.
  heroAt(-10000, -10000);
  random().seed(4);
  CoinSection s(ctx());
  s.init(0, 200, DEPTH);
  double viewX = 0;
  EXPECT_EQ(countUpdates(s, viewX, 200, 0, 100), 0);
}

// In the game the clips' own frame tick runs between the section's updates, so a coin's clip is
// already on the frame its phase asks for.
TEST_F(SectionAllocation, CoinsShimmeringInViewAllocateNothing) {
  Probe<CoinSection> s(ctx());
  s.init(0, 0, DEPTH);
  s.sectionItems.clear();
  for (int i = 0; i < 10; ++i) s.add<CoinSectionItem>(100 + 48 * i, 200);
  s.layoutDone();
  s.sectionEnd = 100000;
  heroAt(-10000, -10000);
  double viewX = 0;
  s.update(*container, viewX, 0, hero);
  ASSERT_EQ(s.clipsMade(), 10);
  long a = 0;
  for (int t = 0; t < 62; ++t) {
    clipTick();
    a += countUpdates(s, viewX, 0, 0, 1);
  }
  EXPECT_EQ(a, 0);
  EXPECT_EQ(s.clipsMade(), 10);
}

// The sections' ticks make nothing once their clips exist: the walk, the drift, the pool, the
// angler fish's hunt. A tick may allocate only when a clip is made for an item seen for the first
// time, or when a clip changes frame and the art brings that frame's drawings.
TEST_F(SectionAllocation, TicksWithoutNewClipsAllocateNothing) {
  random().seed(5);
  startRun();
  struct Case {
    const char* name;
    std::function<std::shared_ptr<GameSection>()> make;
  };
  const Case cases[] = {
      {"starfish", [this] { return std::make_shared<StarPlibSection>(ctx()); }},
      {"groupers", [this] { return std::make_shared<GrouperSection>(ctx()); }},
      {"oysters", [this] { return std::make_shared<OysterSection>(ctx()); }},
      {"angler fish", [this] { return std::make_shared<AnglerFishSection>(ctx()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run->factory.currentMaxSectionDifficulty = 2;
    auto s = c.make();
    s->init(VIEWX, VIEWY, DEPTH);
    run->gameSections = {s};
    hero.wx = -100000;  // never meets anything
    hero.wy = 100;
    double viewX = VIEWX;
    int quiet = 0;
    for (int t = 0; t < 3000 && s->live; ++t) {
      const Looks before = looks(*s);
      allocations = 0;
      armed = true;
      s->update(*container, viewX, VIEWY, hero);
      armed = false;
      const long counted = allocations;
      if (looks(*s) == before && t > 0) {
        ASSERT_EQ(counted, 0) << "tick " << t;
        ++quiet;
      }
      clipTick();
      viewX += 10;
    }
    EXPECT_GT(quiet, 100);
    s->kill();
    run->gameSections.clear();
  }
}

}  // namespace

namespace {

// Once the factory has prepared, laying out any kind makes nothing: a batch is asked for inside a
// tick of the run. Each kind is laid out twice (its first layout and one after it came back to the
// pools; an angler fish's health bar stays up a while, and two may be out at once), at the top
// difficulty, with the fin worn so no kind is kept out.
TEST_F(SectionAllocation, LayoutsAfterThePrepareAllocateNothing) {
  random().seed(9);
  startRun();
  shop().equippedAddOn = PlibShop::FIN;
  // The game's container has held its furniture from the start; this bare one gets room for the
  // two health bars the same way, so only the layouts' own blocks are counted.
  for (int i = 0; i < 2; ++i) gameContainer->addChild(std::make_shared<rt::DisplayObjectContainer>());
  while (gameContainer->numChildren() > 0) gameContainer->removeChildAt(0);
  run->factory.prepare();
  run->factory.currentMaxSectionDifficulty = SectionFactory::maxDifficulty();
  for (const SectionKind* kind : sectionKinds()) {
    SCOPED_TRACE(kind->name);
    for (int round = 0; round < 2; ++round) {
      run->factory.lastSection = -1;  // a new tick: the request is not a repeat
      allocations = 0;
      armed = true;
      std::shared_ptr<GameSection> s = run->factory.getNewSection(VIEWX, VIEWY, DEPTH, true, kind->type);
      armed = false;
      EXPECT_EQ(allocations.load(), 0) << "round " << round;
      EXPECT_EQ(s->sectionType, kind->type);
      s->kill();
    }
  }
}

}  // namespace

#include <atomic>
#include <cstdlib>
#include <functional>

#include "SectionsFixture.h"
#include "run/GrouperSection.h"
#include "run/OysterSection.h"
#include "run/StarPlibSection.h"
#include "support/CountingAllocator.h"

// Every allocation of this program is counted while armed.
using testalloc::allocations;
using testalloc::armed;

namespace {

class SectionAllocationTest : public SectionTest {
 protected:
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

// The sections' ticks make nothing once their clips exist: the walk, the drift, the pool, the
// angler fish's hunt. A tick may allocate only when a clip is made for an item seen for the first
// time, or when a clip changes frame and the art brings that frame's drawings.
TEST_F(SectionAllocationTest, TicksWithoutNewClipsAllocateNothing) {
  startRun();
  struct Case {
    const char* name;
    std::function<std::shared_ptr<GameSection>()> make;
  };
  const Case cases[] = {
      {"starfish", [] { return std::make_shared<StarPlibSection>(); }},
      {"groupers", [] { return std::make_shared<GrouperSection>(); }},
      {"oysters", [] { return std::make_shared<OysterSection>(); }},
      {"angler fish", [] { return std::make_shared<AnglerFishSection>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSection::currentMaxSectionDifficulty = 2;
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

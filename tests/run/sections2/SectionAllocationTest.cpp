#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "SectionsFixture.h"
#include "run/GrouperSection.h"
#include "run/OysterSection.h"
#include "run/StarPlibSection.h"

// Every allocation of this program is counted while armed.
namespace {
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
[[gnu::noinline]] void noteAllocation() { allocations.fetch_add(1, std::memory_order_relaxed); }
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t n) {
  if (armed.load(std::memory_order_relaxed)) noteAllocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (armed.load(std::memory_order_relaxed)) noteAllocation();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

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

#include <functional>

#include "run/sections/SectionFixture.h"
#include "run/GrouperSection.h"
#include "run/OysterSection.h"
#include "run/StarPlibSection.h"

namespace {

class SectionKillTest : public SectionTest {
 protected:
  SectionKillTest() : SectionTest(5) {}
};

// Lays a section out and brings its items into view with the hero far off, so its clips are
// shown (and some pooled), then kills it.
TEST_F(SectionKillTest, KillLeavesNoClipOfTheSectionInAnyContainer) {
  startRun();
  struct Case {
    const char* name;
    std::function<std::shared_ptr<GameSection>()> make;
  };
  const Case cases[] = {
      {"StarPlib", [this] { return std::make_shared<StarPlibSection>(ctx()); }},
      {"Grouper", [this] { return std::make_shared<GrouperSection>(ctx()); }},
      {"OysterClip", [this] { return std::make_shared<OysterSection>(ctx()); }},
      {"AnglerFishClip", [this] { return std::make_shared<AnglerFishSection>(ctx()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = c.make();
    s->init(VIEWX, VIEWY, DEPTH);
    run->gameSections = {s};
    hero.wx = -100000;
    hero.wy = 0;
    auto other = std::make_shared<rt::DisplayObjectContainer>();
    double viewX = VIEWX;
    int most = 0;
    // Half the ticks into one container and half into another, as a section moving in the run's
    // list is given a different one.
    for (int t = 0; t < 120 && s->live; ++t) {
      s->update(t < 60 ? *container : *other, viewX, VIEWY, hero);
      clipTick();
      viewX += 12;
      most = std::max(most, clipsNamed(*container, c.name) + clipsNamed(*other, c.name));
    }
    ASSERT_TRUE(s->live);
    EXPECT_GT(most, 0);  // something was shown
    s->kill();
    EXPECT_FALSE(s->live);
    EXPECT_TRUE(s->sectionItems.empty());
    EXPECT_TRUE(s->clipPool.empty());
    EXPECT_EQ(clipsNamed(*container, c.name), 0);
    EXPECT_EQ(clipsNamed(*other, c.name), 0);
    run->gameSections.clear();
  }
}

}  // namespace

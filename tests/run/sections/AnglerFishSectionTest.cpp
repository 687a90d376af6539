#include <algorithm>
#include <cmath>

#include "run/SectionFactory.h"
#include "run/sections/SectionFixture.h"
#include "run/AnglerFishSection.h"

namespace {

class AnglerTest : public SectionTest {
 protected:
  AnglerTest() : SectionTest(5) {}

 protected:
  void SetUp() override {
    SectionTest::SetUp();
    startRun();
    mineContainer = std::make_shared<rt::DisplayObjectContainer>();
  }

  // An angler fish section first in the run's list and, second, a mine section whose mines the
  // test places by hand (none when withMines is false: the field is gone).
  AnglerFishSectionItem& fight(double difficulty = 4, bool withMines = true) {
    run->factory.currentMaxSectionDifficulty = difficulty;
    angler = std::make_shared<AnglerFishSection>(ctx());
    angler->init(VIEWX, VIEWY, DEPTH);
    mines = std::make_shared<GameSection>(ctx(), GameSection::MINES, "aMine");
    mines->init(VIEWX, VIEWY, DEPTH);
    run->gameSections.clear();
    run->gameSections.push_back(angler);
    if (withMines) {
      run->gameSections.push_back(mines);
      angler->mineField = mines;
    }
    return *angler->angler();
  }
  // Holds the angler fish at the given height, done advancing, so its rectangle stays put.
  AnglerFishSectionItem& parked(int y) {
    auto& a = *angler->angler();
    a.wXOff = a.maxWXOff;
    a.worldY = y;
    a.vY = 0;
    hero.wy = y - 50;  // on its target line: no steering
    return a;
  }
  // A mine whose centre is at (cx, cy), shown (with a clip) unless told otherwise.
  SectionItem& mineAt(int cx, int cy, bool shown = true) {
    mines->sectionItems.push_back(std::make_unique<SectionItem>(cx - 35, cy - 35));
    SectionItem& m = *mines->sectionItems.back();
    if (shown) {
      m.clip = rt::Library::instance().createClip("aMine");
      mineContainer->addChild(m.clip);
    }
    return m;
  }
  int barFrame() const {
    auto bar = angler->anglerHealthBar ? angler->anglerHealthBar->child<rt::MovieClip>("healthBar")
                                                   : nullptr;
    return bar ? bar->currentFrame() : -1;
  }
  rt::MovieClip* bite() {
    auto& a = *angler->angler();
    return a.clip ? a.clip->child<rt::MovieClip>("attackAnim").get() : nullptr;
  }

  std::shared_ptr<AnglerFishSection> angler;
  std::shared_ptr<GameSection> mines;
  std::shared_ptr<rt::DisplayObjectContainer> mineContainer;
};

TEST_F(AnglerTest, ComesInFromTheLeftBelowTheViewsMiddleWithPatienceByDifficulty) {
  struct Case {
    double difficulty;
    int patience;
  };
  for (const Case c : {Case{2, 400}, Case{4.5, 900}, Case{6.9995, 1399}, Case{7, 1400}}) {
    SCOPED_TRACE(c.difficulty);
    gameContainer->removeChildren();
    auto& a = fight(c.difficulty);
    EXPECT_EQ(angler->sectionType, GameSection::ANGLER);
    EXPECT_EQ(angler->d, DEPTH);
    EXPECT_EQ(angler->sectionEnd, VIEWX + 620);
    EXPECT_EQ(a.worldX, VIEWX);
    EXPECT_EQ(a.worldY, 663);  // 390 + 410 / 1.5, truncated
    EXPECT_EQ(a.chaseCountDown, c.patience);
    EXPECT_EQ(a.vY, -2);
    EXPECT_EQ(a.wXOff, -150);
    EXPECT_EQ(a.hits, 0);
    ASSERT_TRUE(a.clip);
    EXPECT_FALSE(a.clip->parent());
    auto shape = a.clip->getChildByName("hitshape");
    ASSERT_TRUE(shape);
    EXPECT_FALSE(shape->visible());
    auto bar = angler->anglerHealthBar;
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parent(), gameContainer.get());
    EXPECT_EQ(gameContainer->getChildIndex(bar.get()), gameContainer->numChildren() - 1);
    EXPECT_EQ(bar->x(), 310);
    EXPECT_EQ(bar->y(), 0);
    EXPECT_EQ(barFrame(), 1);
  }
}

TEST_F(AnglerTest, StalksInToItsOffsetAndIsShownOnTopTurnedByItsClimb) {
  auto& a = fight();
  container->addChild(std::make_shared<rt::DisplayObjectContainer>());
  hero.wy = 613;  // 50 above it: it holds its height once its climb has been braked away
  tick(*angler);
  EXPECT_EQ(a.wXOff, -148);
  EXPECT_EQ(a.worldX, VIEWX - 148);
  ASSERT_EQ(a.clip->parent(), container.get());
  EXPECT_EQ(container->getChildIndex(a.clip.get()), container->numChildren() - 1);
  EXPECT_EQ(a.clip->x(), a.worldX);
  EXPECT_EQ(a.clip->y(), a.worldY);
  EXPECT_DOUBLE_EQ(a.clip->rotation(), std::clamp(2 * a.vY, -20.0, 20.0));
  for (int t = 1; t < 114; ++t) tick(*angler);
  EXPECT_EQ(a.wXOff, 78);
  EXPECT_EQ(a.worldX, VIEWX + 78);
  for (int t = 0; t < 10; ++t) tick(*angler, VIEWX + 5 * t);
  EXPECT_EQ(a.wXOff, 78);
  EXPECT_EQ(a.worldX, VIEWX + 45 + 78);
  EXPECT_EQ(angler->sectionEnd, VIEWX + 45 + 620);
  EXPECT_TRUE(angler->live);
}

TEST_F(AnglerTest, SteersTowardsTheHerosHeight) {
  struct Case {
    bool closing;
    int y;
    double vY, heroY, wantVY;
  };
  const Case cases[] = {
      // Braking near its upper limit and near the seabed comes first.
      {false, 239, -3, 0, -2},      {false, 731, 3, 900, 2},    {true, 239, -3, 0, -2},
      // Stalking: it aims 50 below the hero.
      {false, 400, 0, 300, -0.6},   {false, 400, -8.8, 0, -9},  {false, 400, 0, 350, 0},
      {false, 400, 0, 351, 0.6},    {false, 400, 8.8, 900, 9},  {false, 250, 0, 0, 0},
      {false, 710, 0, 900, 0},      {false, 709, 0, 900, 0.6},  {false, 240, -0.5, 0, -0.5},
      // Closing in: at the hero's own height, faster.
      {true, 400, 0, 399, -0.75},   {true, 400, -13, 0, -13.5}, {true, 400, 0, 400, 0},
      {true, 400, 0, 401, 0.75},    {true, 400, 13, 900, 13.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.closing ? "closing" : "stalking") << " y " << c.y << " vY " << c.vY
                                      << " hero " << c.heroY);
    auto& a = fight();
    a.worldY = c.y;
    a.vY = c.vY;
    a.goForPlib = c.closing;
    hero.wy = c.heroY;
    tick(*angler);
    EXPECT_NEAR(a.vY, c.wantVY, 1e-9);
    EXPECT_EQ(a.worldY, int(c.y + c.wantVY));
    EXPECT_FALSE(a.gotPlib);
  }
}

TEST_F(AnglerTest, EveryShownMineThroughItInOneTickCostsItAPoint) {
  fight();
  auto& a = parked(500);
  const int ax = int(VIEWX) + 78;
  SectionItem* hit[] = {&mineAt(ax - 48, 500 - 64), &mineAt(ax + 48, 500 + 64), &mineAt(ax, 500)};
  SectionItem* missed[] = {&mineAt(ax + 49, 500), &mineAt(ax - 49, 500), &mineAt(ax, 500 + 65),
                           &mineAt(ax, 500 - 65), &mineAt(ax, 500, false)};
  const size_t fx = effects();
  tick(*angler);
  EXPECT_EQ(a.hits, 3);
  EXPECT_EQ(barFrame(), 4);
  for (SectionItem* m : hit) {
    EXPECT_FALSE(m->live);
    EXPECT_FALSE(m->clip);
  }
  for (SectionItem* m : missed) EXPECT_TRUE(m->live);
  EXPECT_EQ(mines->clipPool.size(), 3u);
  EXPECT_EQ(clipsNamed(*mineContainer, "aMine"), 4);
  EXPECT_EQ(effects(), fx + 6);  // smoke and explosion for each
  EXPECT_TRUE(sounded("bomb"));
  EXPECT_EQ(run->anglersEvaded, 0);
  EXPECT_FALSE(a.goForPlib);
  // Gone mines do not count again.
  tick(*angler);
  EXPECT_EQ(a.hits, 3);
}

TEST_F(AnglerTest, MinesOfADeadOrOtherSecondSectionDoNoHarm) {
  fight();
  auto& a = parked(500);
  mineAt(int(VIEWX) + 78, 500);
  mines->live = false;
  tick(*angler);
  EXPECT_EQ(a.hits, 0);
  mines->live = true;
  mines->sectionType = GameSection::COINS;
  tick(*angler);
  EXPECT_EQ(a.hits, 0);
}

// It closes in once its own mine field is over, whoever still holds the field (the fixture here,
// the factory's pool in a run), and not while the field lives.
TEST_F(AnglerTest, ItClosesInOnceItsMineFieldIsOverWhoeverStillHoldsIt) {
  struct Case {
    const char* what;
    bool withMines, fieldLive, closes;
  };
  const Case cases[] = {{"field live", true, true, false},
                        {"field over but held", true, false, true},
                        {"no field", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& a = fight(4, c.withMines);
    mines->live = c.fieldLive;
    tick(*angler);
    EXPECT_EQ(a.goForPlib, c.closes);
  }
}

TEST_F(AnglerTest, TheFifthHitBeatsItOnceHoweverManyMinesComeThroughTogether) {
  fight();
  auto& a = parked(500);
  a.hits = 3;
  const int ax = int(VIEWX) + 78;
  for (int k = 0; k < 4; ++k) mineAt(ax + 10 * k, 500);
  tick(*angler);
  EXPECT_EQ(a.hits, 5);
  EXPECT_EQ(barFrame(), 6);
  EXPECT_EQ(run->anglersEvaded, 1);
  EXPECT_TRUE(accomplished(PlibStats::KILLANANGLER));
  EXPECT_FALSE(accomplished(PlibStats::EVADE3ANGLERS));
  int left = 0;
  for (auto& m : mines->sectionItems) left += m->live;
  EXPECT_EQ(left, 2);  // the rest drift on
}

TEST_F(AnglerTest, BeatenItFleesRightAndItsBarClosesAndLeaves) {
  fight();
  auto& a = parked(500);
  a.hits = 4;
  mineAt(int(VIEWX) + 78, 500);
  tick(*angler);
  ASSERT_EQ(a.hits, 5);
  container->addChildAt(std::make_shared<rt::DisplayObjectContainer>(), 0);
  const int x0 = a.worldX;
  tick(*angler);
  EXPECT_EQ(a.clip->currentFrame(), 3);
  EXPECT_EQ(container->getChildIndex(a.clip.get()), 0);  // behind everything else
  EXPECT_EQ(a.worldX, x0 + 16);
  // Mines no longer count while it flees.
  mineAt(a.worldX + 16, a.worldY);
  int ticks = 1;
  while (angler->live && ticks < 200) {
    tick(*angler);
    ++ticks;
  }
  EXPECT_EQ(a.hits, 5);
  EXPECT_FALSE(angler->live);
  EXPECT_FALSE(a.clip->parent());
  EXPECT_GT(a.worldX, VIEWX + 785);
  EXPECT_LE(a.worldX, VIEWX + 785 + 16);
  EXPECT_FALSE(angler->anglerHealthBar->parent());
  EXPECT_EQ(angler->anglerHealthBar->currentFrame(), 19);
  EXPECT_EQ(run->anglersEvaded, 1);
}

TEST_F(AnglerTest, TheThirdAnglerBeatenInARunEvadesThree) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    fight();
    auto& a = parked(500);
    a.hits = 4;
    mineAt(int(VIEWX) + 78, 500);
    tick(*angler);
    EXPECT_EQ(run->anglersEvaded, n);
    EXPECT_TRUE(accomplished(PlibStats::KILLANANGLER));
    EXPECT_EQ(accomplished(PlibStats::EVADE3ANGLERS), n == 3);
  }
  // A new run counts from nought.
  run->resetRunCounters();
  EXPECT_EQ(run->anglersEvaded, 0);
}

TEST_F(AnglerTest, OnceTheMinesAreGoneItClosesInCatchesAndBitesOnce) {
  auto& a = fight(4, false);
  a.wXOff = 78;
  a.worldY = 500;
  a.vY = 0;
  hero.wx = VIEWX + 128;
  hero.wy = 500;
  tick(*angler);
  EXPECT_TRUE(a.goForPlib);
  EXPECT_EQ(a.clip->currentFrame(), 1);
  int closing = 0;
  while (!a.gotPlib && closing < 100) {
    tick(*angler);
    ++closing;
    if (!a.gotPlib) {
      EXPECT_FALSE(hero.lostControl);
    }
  }
  EXPECT_EQ(closing, 25);  // 78 to 128 by 2
  EXPECT_EQ(a.wXOff, 128);
  EXPECT_EQ(a.clip->currentFrame(), 2);
  EXPECT_TRUE(hero.lostControl);
  EXPECT_EQ(hero.lostControlCountdown, 2);
  EXPECT_EQ(hero.lives, 3);
  ASSERT_TRUE(bite());
  EXPECT_TRUE(bite()->isPlaying());
  // The bite lands in the next tick; the hold lasts while the bite plays and costs one life.
  const int heldAt = a.worldX;
  const size_t fx = effects();
  int held = 0;
  bool chomped = false;
  while (a.chaseCountDown > 0 && held < 100) {
    tick(*angler);
    hero.update(DEPTH);
    chomped |= sounded("chomp");
    ++held;
    EXPECT_EQ(a.worldX, heldAt);
    EXPECT_TRUE(hero.lostControl);
  }
  EXPECT_EQ(hero.lives, 2);
  EXPECT_TRUE(chomped);
  EXPECT_EQ(effects(), fx + 2);  // the smoke and the fish's bits
  EXPECT_FALSE(accomplished(PlibStats::KILLEDBYANGLER));
  EXPECT_EQ(bite()->currentFrame(), bite()->totalFrames());
  EXPECT_GE(held, 20);
  // Then it flees all the same, and no count of beaten angler fish rises.
  tick(*angler);
  EXPECT_EQ(a.clip->currentFrame(), 3);
  EXPECT_EQ(run->anglersEvaded, 0);
}

TEST_F(AnglerTest, TheBiteSparesAProtectedFishAndDoesNotHitAKilledOne) {
  struct Case {
    int lives, hitCountDown;
    bool killed;
    int livesAfter;
    bool killedAfter, deathMission;
  };
  const Case cases[] = {
      {3, 0, false, 2, false, false},
      {3, 50, false, 3, false, false},
      {1, 0, false, 1, true, true},
      {1, 0, true, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "lives " << c.lives << " protected " << c.hitCountDown << " killed "
                                      << c.killed);
    stats() = PlibStats{};  // statistics as at launch
    auto& a = fight(4, false);
    a.goForPlib = true;
    a.wXOff = 128;
    a.worldY = 500;
    a.vY = 0;
    hero = YourPlib{ctx()};
    hero.init(*heroContainer, 600);
    hero.wy = 500;
    hero.lives = c.lives;
    if (c.lives == 1) hero.addOnActive = false;
    hero.hitCountDown = c.hitCountDown;
    hero.killed = c.killed;
    tick(*angler);
    ASSERT_TRUE(a.gotPlib);
    tick(*angler);
    EXPECT_EQ(hero.lives, c.livesAfter);
    EXPECT_EQ(hero.killed, c.killedAfter);
    EXPECT_EQ(accomplished(PlibStats::KILLEDBYANGLER), c.deathMission);
    EXPECT_TRUE(hero.lostControl);
    EXPECT_EQ(hero.lostControlCountdown, 10);
    if (c.hitCountDown > 0) {
      EXPECT_GE(hero.hitCountDown, 2);
    }
  }
}

TEST_F(AnglerTest, TheCatchLooksOnlyAtHeightsWithinThirtyTwo) {
  struct Case {
    double dy;  // hero below (+) or above (-) the angler fish before its tick
    bool caught;
  };
  // Its tick steers first: towards a fish above it rises to 499 (500 - 0.75, truncated); towards
  // one below it stays at 500 (500.75 truncated).
  for (const Case c : {Case{32, true}, Case{32.5, false}, Case{33, false}, Case{-33, true}, Case{-34, false}}) {
    SCOPED_TRACE(c.dy);
    auto& a = fight(4, false);
    a.goForPlib = true;
    a.wXOff = 128;
    a.worldY = 500;
    a.vY = 0;
    hero.lostControl = false;
    hero.wx = -5000;  // far behind: the catch does not look at x
    hero.wy = 500 + c.dy;
    tick(*angler);
    EXPECT_EQ(a.worldY, c.dy < 0 ? 499 : 500);
    EXPECT_EQ(a.gotPlib, c.caught);
    EXPECT_EQ(hero.lostControl, c.caught);
  }
}

TEST_F(AnglerTest, AFishOutOfReachOutlastsItsPatienceAndNothingGrowsMeanwhile) {
  // Near the surface the angler fish brakes above y = 240, so a fish at y = 100 is never within 32
  // of it. It hunts for its whole patience, then gives up and goes, and the next batch may come.
  auto& a = fight(4, false);
  const int patience = a.chaseCountDown;
  ASSERT_EQ(patience, 800);
  hero.wy = 100;
  size_t clipsAtStart = 0;
  int ticks = 0, maxChildren = 0, maxBarHolder = 0;
  double viewX = VIEWX;
  bool everHeld = false;
  while (angler->live && ticks < 100000) {
    hero.wx = viewX + 128;
    tick(*angler, viewX);
    viewX += 10;
    ++ticks;
    if (ticks == 10) clipsAtStart = rt::MovieClip::liveClipCount();
    if (ticks > 10 && ticks < patience) {  // the fleeing look brings its own children
      ASSERT_EQ(rt::MovieClip::liveClipCount(), clipsAtStart) << "tick " << ticks;
    }
    maxChildren = std::max(maxChildren, container->numChildren());
    maxBarHolder = std::max(maxBarHolder, gameContainer->numChildren());
    everHeld |= a.gotPlib || hero.lostControl;
    if (ticks < patience) {
      ASSERT_GT(a.chaseCountDown, 0) << "gave up early at tick " << ticks;
    }
  }
  EXPECT_FALSE(angler->live);
  EXPECT_GE(ticks, patience);
  // It flees 16 a tick against a view moving 10, from 128 to 785 ahead of its left edge.
  EXPECT_LE(ticks, patience + 111);
  EXPECT_FALSE(everHeld);
  EXPECT_EQ(hero.lives, 3);
  EXPECT_EQ(maxChildren, 1);
  EXPECT_EQ(maxBarHolder, 1);
  EXPECT_EQ(angler->sectionItems.size(), 1u);
  EXPECT_EQ(run->anglersEvaded, 0);
  EXPECT_FALSE(accomplished(PlibStats::KILLANANGLER));
  EXPECT_EQ(gameContainer->numChildren(), 0);  // the bar closed and left
}

TEST_F(AnglerTest, ItsPatienceDoesNotRunWhileItHoldsTheFish) {
  auto& a = fight(4, false);
  a.goForPlib = true;
  a.wXOff = 128;
  a.worldY = 500;
  a.vY = 0;
  a.chaseCountDown = 3;
  hero.wy = 500;
  tick(*angler);  // the catch
  ASSERT_TRUE(a.gotPlib);
  EXPECT_EQ(a.chaseCountDown, 3);
  tick(*angler);  // the bite
  EXPECT_EQ(hero.lives, 2);
  for (int t = 0; t < 5; ++t) tick(*angler);
  EXPECT_EQ(a.chaseCountDown, 3);
  EXPECT_EQ(a.clip->currentFrame(), 2);
}

TEST_F(AnglerTest, AWholeFightWithTheRealDenseMineFieldEnds) {
  for (uint64_t seed : {3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    random().seed(seed);
    hero = YourPlib{ctx()};
    hero.init(*heroContainer, 600);
    run->factory.currentMaxSectionDifficulty = 4.5;
    angler = std::make_shared<AnglerFishSection>(ctx());
    angler->init(VIEWX, VIEWY, DEPTH);
    run->gameSections.clear();
    run->gameSections.push_back(angler);
    run->gameSections.push_back(run->factory.getNewSection(VIEWX, VIEWY, DEPTH, true, GameSection::MINES));
    angler->mineField = run->gameSections.back();
    auto behind = std::make_shared<rt::DisplayObjectContainer>();
    double viewX = VIEWX;
    int ticks = 0, hits = 0;
    while (!run->gameSections.empty() && ticks < 20000) {
      hero.wx = viewX + 128;
      hero.wy = 400 + 150 * std::sin(ticks / 40.0);  // weaves up and down through the field
      hero.hitCountDown = 10;                         // mines pass through a protected fish
      for (int i = int(run->gameSections.size()) - 1; i >= 0; --i) {
        auto s = run->gameSections[size_t(i)];
        s->update(i == 1 ? *behind : *container, viewX, VIEWY, hero);
        if (!s->live) {
          s->kill();
          run->gameSections.erase(run->gameSections.begin() + i);
        }
      }
      clipTick();
      viewX += 10;
      ++ticks;
      if (auto* a = angler->angler()) hits = a->hits;  // the kill drops the angler fish
      ASSERT_LE(hits, 5);
    }
    EXPECT_TRUE(run->gameSections.empty());
    EXPECT_LT(ticks, 2500);
    EXPECT_EQ(barFrame(), hits + 1);
    EXPECT_EQ(container->numChildren(), 0);
    EXPECT_EQ(behind->numChildren(), 0);
  }
}

}  // namespace

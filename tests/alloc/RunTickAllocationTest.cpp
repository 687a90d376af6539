#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/Controller.h"
#include "game/Main.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "platform/display/MovieClip.h"
#include "preRenderer/ClipPreRenderer.h"
#include "progress/MissionPopManager.h"
#include "render/BGRenderer.h"
#include "render/BlittedParticleEffectManager.h"
#include "render/MineExplosionParticles.h"
#include "run/DrubbleMain.h"
#include "run/GameSection.h"
#include "run/YourPlib.h"
#include "support/GameHarness.h"
#include "support/CountingAllocator.h"

// Every allocation of this program is counted while armed.
using testalloc::allocations;
using testalloc::armed;

namespace {

using testgame::GameHarness;

// What a tick may make: a new batch of sections with their items, a section's clip for an item
// coming into view for the first time (the pool keeps it afterwards), a coin's sparkle, a particle
// effect.
struct Allowance {
  size_t sections = 0, effects = 0;
  const void* first = nullptr;
  int clips = 0, coins = 0;
  static Allowance of(const DrubbleMain& run) {
    Allowance a;
    a.sections = run.gameSections.size();
    a.first = run.gameSections.empty() ? nullptr : run.gameSections.front().get();
    for (auto& s : run.gameSections) a.clips += s->clipsMade();
    a.coins = run.coins;
    a.effects = run.particles.liveEffects ? run.particles.liveEffects->size() : 0;
    return a;
  }
  // Whether the tick from `before` to `after` made something it may allocate for.
  static bool madeSomething(const Allowance& before, const Allowance& after) {
    return after.sections > before.sections || after.first != before.first || after.clips > before.clips ||
           after.coins > before.coins || after.effects > before.effects;
  }
};

// Counts what the run's ticks allocate once a run is under way, in the whole game.
TEST(TickAllocation, ARunningTickAllocatesNothing) {
  GameHarness g;
  ASSERT_TRUE(g.started()) << g.startError();
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  g.ticks(2);
  g.key(Key::SPACE);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.tickUntil([&] { return g.transitionResting(); });
  DrubbleMain* run = &g.run();
  ASSERT_TRUE(run->gameAttached());
  // Under way: past the start, the trail and the counters going, the particle art ready.
  g.ticks(60);
  ASSERT_TRUE(g.tickUntil([&] { return g.parts().preRenderer->preRenderDone; }, 3000));

  // The host's own sound sink (its event log and the mixer's play log) is not the run's: the run
  // only asks for the sound, which this sink counts without allocating.
  static int sounds = 0;
  rt::MovieClip::setSoundHandler([](const std::string&, bool) { ++sounds; });

  // The run's ticks are driven here, between the stage's, so only they are counted.
  g.run().gamePaused = true;
  // A first lost life lets the bits effect be made and worn out once: effects are kept for reuse.
  run->thePlib->hitCountDown = 0;
  run->thePlib->registerHit();
  // The hazards the sections bring are kept off the hero, so only the lives taken here count.
  auto shielded = [&] {
    if (run->thePlib->hitCountDown < 50) run->thePlib->hitCountDown = 50;
  };
  for (int t = 0; t < 200; ++t) {
    shielded();
    run->update();
  }
  ASSERT_EQ(run->thePlib->lives, 2);

  int flights = 0, splashes = 0;
  bool wasUnder = run->thePlib->underWater;
  long counted = 0;
  int quietTicks = 0;
  for (int t = 0; t < 600; ++t) {
    // Leap, loop, fall, splash and dive.
    if (t % 150 == 0) g.parts().key->keysDown.insert(Key::SPACE);
    if (t % 150 == 100) g.parts().key->keysDown.erase(Key::SPACE);
    if (t == 300) {  // the second lost life: the eyeball and another burst of bits
      run->thePlib->hitCountDown = 0;
      run->thePlib->registerHit();
    }
    shielded();
    Allowance before = Allowance::of(*run);
    armed = true;
    run->update();
    armed = false;
    long made = allocations.exchange(0);
    if (!Allowance::madeSomething(before, Allowance::of(*run))) {
      counted += made;
      ++quietTicks;
    }
    if (run->thePlib->underWater != wasUnder) {
      ++splashes;
      if (!run->thePlib->underWater) ++flights;
    }
    wasUnder = run->thePlib->underWater;
  }
  g.run().gamePaused = false;
  EXPECT_GE(flights, 2);
  EXPECT_GE(splashes, 4);
  EXPECT_GE(sounds, 4);
  EXPECT_EQ(run->thePlib->lives, 1);
  EXPECT_GT(quietTicks, 400);  // most ticks make nothing, and those allocate nothing
  EXPECT_EQ(counted, 0);
}

int explosions(const DrubbleMain& run) {
  int n = 0;
  if (run.particles.liveEffects)
    for (auto& e : *run.particles.liveEffects)
      if (dynamic_cast<const MineExplosionParticles*>(e.get())) ++n;
  return n;
}

// After the first run of the process has filled the pools, a whole run of the bot's play (leaps,
// splashes, coins, sections coming and going, mines hitting the fish and exploding, the fish
// dying) allocates nothing in any tick: the host's input, the stage's tick and the view drawn.
TEST(TickAllocation, EveryTickOfARunAfterTheFirstAllocatesNothing) {
  host::Options o;
  o.bot = true;
  o.seed = 4;
  GameHarness g(o);
  ASSERT_TRUE(g.started()) << g.startError();
  DrubbleMain* run = &g.run();
  auto running = [&] { return run->runTick > 0 && g.screen() == "theGame"; };
  // The first run, to its results screen, drawn as a host draws every tick.
  auto tickAndDraw = [&] {
    g.ticks(1);
    g.app().renderView();
  };
  for (int t = 0; t < 1000 && !running(); ++t) tickAndDraw();
  ASSERT_TRUE(running());
  for (int t = 0; t < 20000 && g.screen() != "complete"; ++t) tickAndDraw();
  ASSERT_EQ(g.screen(), "complete");
  ASSERT_EQ(g.run().runCount, 1);
  // The second, from its first update to its last.
  for (int t = 0; t < 2000 && !running(); ++t) tickAndDraw();
  ASSERT_TRUE(running());
  ASSERT_EQ(g.run().runCount, 2);
  auto pop = g.missionPops().popClip.lock();
  ASSERT_TRUE(pop);
  // The host's sound sink keeps a log of every sound for its own tests; the run only asks for the
  // sound, which this sink takes without allocating.
  rt::MovieClip::setSoundHandler([](const std::string&, bool) {});

  std::vector<std::string> faults;
  int ticks = 0, flights = 0, livesLost = 0, blasts = 0;
  bool wasUnder = run->thePlib->underWater;
  int lives = run->thePlib->lives, shown = explosions(*run);
  while (ticks < 20000) {
    const int runTick = run->runTick, popFrame = pop->currentFrame();
    armed = true;
    tickAndDraw();
    armed = false;
    const long made = allocations.exchange(0);
    // Only the ticks the run updates in: after its last the screen changes.
    if (run->runTick == runTick) break;
    ++ticks;
    // A mission's message is made the first time its pop-up shows it: once in a player's life.
    const bool newMission = popFrame == 1 && pop->currentFrame() != 1;
    if (made != 0 && !newMission && faults.size() < 10)
      faults.push_back("run tick " + std::to_string(run->runTick) + ": " + std::to_string(made));
    const YourPlib& hero = *run->thePlib;
    if (wasUnder && !hero.underWater) ++flights;
    wasUnder = hero.underWater;
    if (hero.lives < lives) livesLost += lives - hero.lives;
    lives = hero.lives;
    const int now = explosions(*run);
    if (now > shown) blasts += now - shown;
    shown = now;
  }
  EXPECT_TRUE(run->thePlib->killed) << "the run went to its end";
  EXPECT_GT(ticks, 1000);
  EXPECT_GE(flights, 2) << "the bot leaps now and then";
  EXPECT_GE(livesLost, 2);
  EXPECT_GE(blasts, 1) << "a mine met the fish";
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Over a long stretch of the bot's play after its first runs (runs ending, their results saved
// and shown, new runs starting), allocations stay under one per twenty ticks: what is left is the
// results screen built afresh and the record put together for each save.
TEST(TickAllocation, AStretchOfRunsAndResultsAllocatesUnderOncePerTwentyTicks) {
  host::Options o;
  o.bot = true;
  o.seed = 7;
  GameHarness g(o);
  ASSERT_TRUE(g.started()) << g.startError();
  // Past the first two runs and their results: every pool and screen has been made once.
  for (int t = 0; t < 40000 && g.run().runCount < 3; ++t) g.ticks(1);
  ASSERT_EQ(g.run().runCount, 3);
  rt::MovieClip::setSoundHandler([](const std::string&, bool) {});
  const int runsBefore = g.run().runCount;
  constexpr int STRETCH = 20000;
  armed = true;
  g.ticks(STRETCH);
  armed = false;
  const long made = allocations.exchange(0);
  EXPECT_GE(g.run().runCount - runsBefore, 2) << "runs ended and began in the stretch";
  EXPECT_LE(made, STRETCH / 20);
}

// The counter itself works: a tick that makes something is seen.
TEST(TickAllocation, TheCounterSeesAnAllocation) {
  static int* volatile kept = nullptr;  // escapes, so the allocation cannot be optimised away
  armed = true;
  kept = new int(3);
  armed = false;
  EXPECT_EQ(allocations.exchange(0), 1);
  delete kept;
}

}  // namespace

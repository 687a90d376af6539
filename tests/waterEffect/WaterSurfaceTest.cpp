#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/services/Random.h"
#include "support/FreshGame.h"
#include "waterEffect/WaterSurfaceSimulator.h"

namespace {

// A chain with the given heights, no springs (tension and dampening 0) so only spreading acts.
WaterSurfaceSimulator spreadingOnly(rt::Random& random, const std::vector<double>& heights, double spread) {
  WaterSurfaceSimulator sim(random);
  sim.init(int(heights.size()), 0, 0, spread);
  for (size_t i = 0; i < heights.size(); ++i) sim.nodes[i].height = heights[i];
  return sim;
}

TEST(WaterNode, SpringStepUsesTheVelocityBeforeTheStep) {
  struct Case {
    double height, velocity, tension, dampening;
    double newVelocity, newHeight;
  };
  const Case cases[] = {
      // displacement -0.5: v = 0.2 + 0.1 * -0.5 - 0.05 * 0.2
      {1.5, 0.2, 0.1, 0.05, 0.14, 1.64},
      // above the rest height (smaller): pulled down
      {0.0, 0.0, 0.04, 0.04, 0.04, 0.04},
      // at rest with speed: only dampening acts
      {1.0, -2.0, 0.04, 0.04, -1.92, -0.92},
  };
  for (const auto& c : cases) {
    WaterNode n;
    n.height = c.height;
    n.velocity = c.velocity;
    n.update(c.tension, c.dampening);
    EXPECT_NEAR(n.velocity, c.newVelocity, 1e-12) << c.height << " " << c.velocity;
    EXPECT_NEAR(n.height, c.newHeight, 1e-12) << c.height << " " << c.velocity;
  }
}

TEST(WaterNode, WaveAddsToTheVelocity) {
  WaterNode n;
  n.wave(1.5);
  n.wave(-0.5);
  EXPECT_DOUBLE_EQ(n.velocity, 1.0);
  EXPECT_DOUBLE_EQ(n.height, 1.0);
}

TEST(WaterSurface, InitBuildsNodesAtRestAndScratchLists) {
  rt::Random random;  // the source a chain ripples from
  WaterSurfaceSimulator sim(random);
  EXPECT_DOUBLE_EQ(sim.tension, 0.025);
  EXPECT_DOUBLE_EQ(sim.dampening, 0.025);
  EXPECT_DOUBLE_EQ(sim.spread, 0.25);
  sim.init(15, 0.04, 0.04, 0.015);
  EXPECT_DOUBLE_EQ(sim.tension, 0.04);
  EXPECT_DOUBLE_EQ(sim.dampening, 0.04);
  EXPECT_DOUBLE_EQ(sim.spread, 0.015);
  ASSERT_EQ(sim.nodes.size(), 15u);
  EXPECT_EQ(sim.lDeltas, std::vector<double>(15, 0.0));
  EXPECT_EQ(sim.rDeltas, std::vector<double>(15, 0.0));
  for (const auto& n : sim.nodes) {
    EXPECT_EQ(n.height, 1.0);
    EXPECT_EQ(n.velocity, 0.0);
  }
  EXPECT_EQ(sim.highestNodeHeight, 0.0);  // before the first update
}

TEST(WaterSurface, ChainAtRestStaysAtRest) {
  rt::Random random;  // the source a chain ripples from
  WaterSurfaceSimulator sim(random);
  sim.init(15, 0.04, 0.04, 0.015);
  sim.update();
  for (const auto& n : sim.nodes) {
    EXPECT_EQ(n.height, 1.0);
    EXPECT_EQ(n.velocity, 0.0);
  }
  EXPECT_EQ(sim.highestNodeHeight, 1.0);
}

TEST(WaterSurface, SingleNodeTakesOnlyItsSpringStep) {
  rt::Random random;  // the source a chain ripples from
  WaterSurfaceSimulator sim(random);
  sim.init(1, 0.1, 0.05, 0.25);
  sim.nodes[0].height = 1.5;
  sim.nodes[0].velocity = 0.2;
  sim.update();
  EXPECT_NEAR(sim.nodes[0].velocity, 0.14, 1e-12);
  EXPECT_NEAR(sim.nodes[0].height, 1.64, 1e-12);
  EXPECT_NEAR(sim.highestNodeHeight, 1.64, 1e-12);
}

TEST(WaterSurface, TwoNodesHalveTheirDifferenceEveryPass) {
  rt::Random random;  // the source a chain ripples from
  // Heights 1 and 3, spread 0.25: each pass moves each node a quarter of the difference towards
  // the other, so the difference halves eight times: 2 / 256.
  auto sim = spreadingOnly(random, {1, 3}, 0.25);
  sim.update();
  EXPECT_DOUBLE_EQ(sim.nodes[0].height, 1.99609375);
  EXPECT_DOUBLE_EQ(sim.nodes[1].height, 2.00390625);
  // Each pass's pull also goes into the neighbour's velocity: 0.25 * (2 + 1 + ... + 2/128).
  EXPECT_DOUBLE_EQ(sim.nodes[0].velocity, 0.99609375);
  EXPECT_DOUBLE_EQ(sim.nodes[1].velocity, -0.99609375);
  // Node 1 is compared right after node 0's first pull reached it: 3 - 0.5.
  EXPECT_DOUBLE_EQ(sim.highestNodeHeight, 2.5);
  // End nodes: node 0 is pulled only through lDeltas[1], node 1 only through rDeltas[0].
  EXPECT_DOUBLE_EQ(sim.lDeltas[1], 0.25 * 2.0 / 128);
  EXPECT_DOUBLE_EQ(sim.rDeltas[0], -0.25 * 2.0 / 128);
}

TEST(WaterSurface, PeakIsComparedBetweenItsTwoPulls) {
  rt::Random random;  // the source a chain ripples from
  // [1, 3, 1]: in the first pass the middle node has received its left neighbour's pull (-0.5)
  // but not yet its right one's when it is compared: 2.5, neither 3 nor the 2 it ends the pass at.
  auto sim = spreadingOnly(random, {1, 3, 1}, 0.25);
  sim.update();
  EXPECT_DOUBLE_EQ(sim.highestNodeHeight, 2.5);
  // The deviation of the middle from the ends shrinks to a quarter each pass (1 - 3 * spread);
  // the sum of the heights is kept.
  const double d = 2.0 * std::pow(0.25, 8);
  const double ends = 1 + (2 - d) / 3;
  EXPECT_NEAR(sim.nodes[0].height, ends, 1e-12);
  EXPECT_NEAR(sim.nodes[2].height, ends, 1e-12);
  EXPECT_NEAR(sim.nodes[1].height, ends + d, 1e-12);
  double pull = 0;
  for (int k = 0; k < 8; ++k) pull += 0.25 * 2.0 * std::pow(0.25, k);
  EXPECT_NEAR(sim.nodes[0].velocity, pull, 1e-12);
  EXPECT_NEAR(sim.nodes[2].velocity, pull, 1e-12);
  EXPECT_NEAR(sim.nodes[1].velocity, -2 * pull, 1e-12);
}

TEST(WaterSurface, SpringStepsComeBeforeSpreading) {
  rt::Random random;  // the source a chain ripples from
  // Node 0 dented to 2 with tension 0.5: its spring step takes it to 1.5 first, then the pair
  // spreads from (1.5, 1) and converges on 1.25.
  WaterSurfaceSimulator sim(random);
  sim.init(2, 0.5, 0, 0.25);
  sim.nodes[0].height = 2;
  sim.update();
  const double d = 0.5 / 256;
  EXPECT_NEAR(sim.nodes[0].height, 1.25 + d / 2, 1e-12);
  EXPECT_NEAR(sim.nodes[1].height, 1.25 - d / 2, 1e-12);
  // Spring velocity -0.5, then the spreading pulls on node 0 sum to -0.25 * (0.5 + ... + 0.5/128).
  EXPECT_NEAR(sim.nodes[0].velocity, -0.5 - 0.25 * (1 - 1.0 / 256), 1e-12);
}

TEST(WaterSurface, SplashPushesOneNodeAndIgnoresIndexesOutsideTheChain) {
  rt::Random random;  // the source a chain ripples from
  WaterSurfaceSimulator sim(random);
  sim.init(15, 0.04, 0.04, 0.015);
  sim.splash(3, -4.5);  // leaving the water lifts the node
  sim.splash(4, 2.0);   // entering presses it down
  sim.splash(-1, 9);
  sim.splash(15, 9);
  for (int i = 0; i < 15; ++i) {
    const double expected = i == 3 ? -4.5 : i == 4 ? 2.0 : 0.0;
    EXPECT_EQ(sim.nodes[i].velocity, expected) << i;
    EXPECT_EQ(sim.nodes[i].height, 1.0) << i;
  }
}

class RippleTest : public testgame::FreshGame {
 protected:
  void SetUp() override {
    FreshGame::SetUp();
    random.seed(1234);
  }
  // The source the chains ripple from, as a game's own.
  rt::Random random;
};

TEST_F(RippleTest, FirstRippleOnAChainAtRestTakesEffectAboutHalfTheTime) {
  int rippled = 0;
  const int trials = 4000;
  for (int t = 0; t < trials; ++t) {
    WaterSurfaceSimulator sim(random);
    sim.init(15, 0.04, 0.04, 0.015);
    sim.randomRipples(1, 3);
    int moved = 0;
    for (const auto& n : sim.nodes) {
      EXPECT_GE(n.velocity, 0.0);  // ripples only push down
      EXPECT_LT(n.velocity, 3.0);
      if (n.velocity != 0) ++moved;
    }
    EXPECT_LE(moved, 1);
    rippled += moved;
  }
  EXPECT_NEAR(double(rippled) / trials, 0.5, 0.04);
}

TEST_F(RippleTest, HeightTestIncludesBothBoundsAndExcludesNodesBeyond) {
  struct Case {
    double height;
    bool canRipple;
  };
  // choppyness 3: |height| - 1 <= 3, so heights -4 .. 4 qualify.
  const Case cases[] = {{4.0, true},     {-4.0, true},    {1.0, true},  {0.0, true},
                        {4.0001, false}, {-4.0001, false}, {10, false}, {-10, false}};
  for (const auto& c : cases) {
    WaterSurfaceSimulator sim(random);
    sim.init(1);
    sim.nodes[0].height = c.height;
    // Forty tries: a qualifying node is pushed by one of them but for odds of 2^-40.
    sim.randomRipples(40, 3);
    EXPECT_EQ(sim.nodes[0].velocity != 0, c.canRipple) << c.height;
    EXPECT_EQ(sim.nodes[0].height, c.height);
  }
}

TEST_F(RippleTest, FastNodesAreNeverRippled) {
  // A draw is below 1, so a node moving faster than 1 either way keeps its speed.
  for (double v : {-1.5, 1.5, -50.0}) {
    WaterSurfaceSimulator sim(random);
    sim.init(1);
    sim.nodes[0].velocity = v;
    sim.randomRipples(200, 1);
    EXPECT_EQ(sim.nodes[0].velocity, v);
  }
  // A node moving up slowly can only be pushed down by a draw at least as large as its speed.
  WaterSurfaceSimulator sim(random);
  sim.init(1);
  sim.nodes[0].velocity = -0.5;
  sim.randomRipples(200, 1);
  EXPECT_GE(sim.nodes[0].velocity, 0.0);
}

TEST_F(RippleTest, EachAttemptDrawsAnIndexAndOnlyAQualifyingOneDrawsAChop) {
  // Ripples share the game's one random source, so how many draws they take decides every later
  // draw of the run.
  struct Case {
    double height;
    int drawsPerAttempt;
  };
  for (const Case c : {Case{10.0, 1}, Case{1.0, 2}}) {
    random.seed(99);
    for (int k = 0; k < 5 * c.drawsPerAttempt; ++k) random.random();
    const double next = random.random();
    random.seed(99);
    WaterSurfaceSimulator sim(random);
    sim.init(3);
    for (auto& n : sim.nodes) n.height = c.height;
    sim.randomRipples(5, 3);
    EXPECT_EQ(random.random(), next) << c.height;
  }
}

TEST_F(RippleTest, ZeroFrequencyOrAnEmptyChainDoesNothing) {
  WaterSurfaceSimulator sim(random);
  sim.init(15);
  sim.randomRipples(0, 3);
  for (const auto& n : sim.nodes) EXPECT_EQ(n.velocity, 0.0);
  WaterSurfaceSimulator empty(random);
  empty.init(0);
  empty.randomRipples(5, 3);
  empty.update();
  EXPECT_TRUE(empty.nodes.empty());
}

}  // namespace

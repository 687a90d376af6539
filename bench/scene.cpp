// One tick of the scene on the game's own art: the camera follows a fish that swims along the
// surface, dives to the floor and leaps out again, and render() draws all three layers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/Game.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "render/BGRenderer.h"
#include "waterEffect/WaterSurfaceSimulator.h"

namespace {

bool loadArt() {
  static bool done = false, ok = false;
  if (!done) {
    done = true;
    std::string error;
    ok = rt::Library::instance().load(DRUBBLE_BENCH_ART_DIR, &error);
    if (!ok) std::fprintf(stderr, "art: %s\n", error.c_str());
  }
  return ok;
}

// Heights the fish aims at over one 240-tick lap: surface, floor, leap.
double pathY(int t) {
  const int p = t % 240;
  return p < 60 ? 80 : p < 150 ? 790 : p < 200 ? 200 : -40;
}

// A game of its own, its scene art drawn, and a renderer of its run.
struct Run {
  rt::Stage stage;
  game::Game game{stage};
  WaterSurfaceSimulator sim{game.random()};
  BGRenderer r{game.parts()};
  double heroX = 200, heroY = 300;
  bool under = true;
  int t = 0;

  Run(int depth, bool toxic, uint64_t seed) {
    game.random().seed(seed);
    game.parts().sceneArt->renderPartsDown();
    r.toxic = toxic;
    sim.init(15, 0.04, 0.04, 0.015);
    sim.randomRipples(1, 3);
    r.initBG(&sim, depth);
  }
  // What the run loop asks of the scene in one tick (the hero and sections aside).
  void tick() {
    sim.update();
    sim.randomRipples(1, 4);
    heroX += 9;
    heroY += std::clamp(pathY(t++) - heroY, -14.0, 14.0);
    if (under) {
      r.doTrailBubble -= 1;
      if (r.doTrailBubble <= 0) r.trailBubblePos = {heroX - 24, heroY};
    } else {
      r.doTrailBubble = game.random().intRange(2, 4);
    }
    r.moveTo(std::max(heroX - 128, r.xPos), heroY - 200);
    r.render();
    const bool nowUnder = heroY > r.getWaterHeight(heroX) + game::WATERLINE;
    if (nowUnder != under) {
      const int node = r.getWaterNode(heroX);
      if (node >= 0 && node < int(sim.nodes.size())) sim.splash(node, nowUnder ? 6 : -6);
      r.addSplashes(heroX, heroY - 20);
      under = nowUnder;
    }
  }
};

void runScene(benchmark::State& state, bool toxic) {
  if (!loadArt()) {
    state.SkipWithError("no art library");
    return;
  }
  Run run(int(state.range(0)), toxic, 1);
  for (auto _ : state) run.tick();
  state.SetItemsProcessed(state.iterations());
}

// The scene tick over a whole lap of depths.
void BM_SceneTick(benchmark::State& state) { runScene(state, false); }
void BM_SceneTickToxic(benchmark::State& state) { runScene(state, true); }

// render() alone with the camera held at one depth (where the water line shows or not).
void BM_RenderAt(benchmark::State& state) {
  if (!loadArt()) {
    state.SkipWithError("no art library");
    return;
  }
  Run run(800, false, 2);
  run.r.moveTo(0, double(state.range(0)));
  for (auto _ : state) {
    run.sim.update();
    run.r.render();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_SceneTick)->Arg(600)->Arg(800)->Arg(1000);
BENCHMARK(BM_SceneTickToxic)->Arg(800);
BENCHMARK(BM_RenderAt)->Arg(-150)->Arg(200)->Arg(390);

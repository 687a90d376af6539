// The particle art's whole pre-render (the work alone, without the timer's waits), and a busy tick
// of live effects drawn into the scene's layer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "game/Game.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "preRenderer/ClipPreRenderer.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"

namespace {

bool loadArt() {
  static bool loaded = [] {
    std::string error;
    if (rt::Library::instance().load(DRUBBLE_BENCH_ART_DIR, &error)) return true;
    std::fprintf(stderr, "art: %s\n", error.c_str());
    return false;
  }();
  return loaded;
}

// The whole work on a new pre-renderer (a new game's).
void preRenderAll(ClipPreRenderer& pre) {
  pre.startParticles(rt::Library::instance().createClip("ParticleArt"));
  while (!pre.preRenderDone) pre.onePreRenderCycle();
}

void BM_PreRenderParticleArt(benchmark::State& state) {
  if (!loadArt()) return state.SkipWithError("no art");
  for (auto _ : state) {
    ClipPreRenderer pre;
    preRenderAll(pre);
  }
}
BENCHMARK(BM_PreRenderParticleArt)->Unit(benchmark::kMillisecond);

// A mine going off every few ticks, as in a dense mine field: about a dozen live effects.
void BM_EffectsTick(benchmark::State& state) {
  if (!loadArt()) return state.SkipWithError("no art");
  rt::Stage stage;
  game::Game game(stage);
  preRenderAll(*game.parts().preRenderer);
  game.random().seed(1);
  rt::BitmapData layer(620, 410, true, 0x00000000);
  BlittedParticleEffectManager& fx = game.run().particles;
  fx.init();
  int tick = 0;
  size_t live = 0;
  for (auto _ : state) {
    if (tick++ % 3 == 0) {
      const double x = 100 + (tick * 37) % 420, y = 80 + (tick * 53) % 250;
      fx.newMineExplosion(x, y);
      fx.newSmokeEffect(x, y);
    }
    fx.updateAndRender(layer, 0, 0);
    live += fx.liveEffects->size();
  }
  state.counters["liveEffects"] = benchmark::Counter(double(live), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EffectsTick)->Unit(benchmark::kMicrosecond);

}  // namespace

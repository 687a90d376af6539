// The particle art's whole pre-render (the work alone, without the timer's waits), and a busy tick
// of live effects drawn into the scene's layer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "preRenderer/ClipPreRenderer.h"
#include "render/BlittedParticleEffectManager.h"
#include "game/Outward.h"
#include "general/GameParts.h"
#include "sound/SoundController.h"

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

void preRenderAll() {
  ClipPreRenderer::reset();
  ClipPreRenderer::startParticles(rt::Library::instance().createClip("ParticleArt"));
  while (!ClipPreRenderer::preRenderDone) ClipPreRenderer::onePreRenderCycle();
}

void BM_PreRenderParticleArt(benchmark::State& state) {
  if (!loadArt()) return state.SkipWithError("no art");
  for (auto _ : state) preRenderAll();
  ClipPreRenderer::reset();
}
BENCHMARK(BM_PreRenderParticleArt)->Unit(benchmark::kMillisecond);

// A mine going off every few ticks, as in a dense mine field: about a dozen live effects.
void BM_EffectsTick(benchmark::State& state) {
  if (!loadArt()) return state.SkipWithError("no art");
  preRenderAll();
  rt::Random::seed(1);
  rt::BitmapData layer(620, 410, true, 0x00000000);
  // A sound controller without its clips (silent), its outward events unheard.
  Outward outward;
  GameParts parts;
  parts.outward = &outward;
  SoundController sound{parts};
  BlittedParticleEffectManager::init();
  int tick = 0;
  size_t live = 0;
  for (auto _ : state) {
    if (tick++ % 3 == 0) {
      const double x = 100 + (tick * 37) % 420, y = 80 + (tick * 53) % 250;
      BlittedParticleEffectManager::newMineExplosion(x, y, sound);
      BlittedParticleEffectManager::newSmokeEffect(x, y);
    }
    BlittedParticleEffectManager::updateAndRender(layer, 0, 0);
    live += BlittedParticleEffectManager::liveEffects->size();
  }
  state.counters["liveEffects"] = benchmark::Counter(double(live), benchmark::Counter::kAvgIterations);
  BlittedParticleEffectManager::reset();
  ClipPreRenderer::reset();
}
BENCHMARK(BM_EffectsTick)->Unit(benchmark::kMicrosecond);

}  // namespace

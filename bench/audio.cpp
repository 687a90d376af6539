// The mixer at the game's pace: one tick's share of the mix (1470 frames) with the compressed tune
// playing and effects starting. Its counters give the memory held for the tune.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio/Mixer.h"

namespace {

// Times the mixer on the sounds directory. Each benchmark builds its own mixer and fills it here
// first; a failed load marks the run as skipped but still returns to the caller. Two cases then
// start the tune and mix 1470 frames per iteration, with or without effects, and the third times
// the loading itself.
void loadGameSounds(rt::Mixer& m, benchmark::State& state) {
  std::string why;
  if (!m.loadDirectory(std::string(DRUBBLE_BENCH_ART_DIR) + "/sounds", &why)) state.SkipWithError(why.c_str());
}

void BM_MixOneTickOfTuneAndEffects(benchmark::State& state) {
  rt::Mixer m;
  loadGameSounds(m, state);
  m.play("tune1", true);
  std::vector<float> out(2 * 1470);
  const char* effects[] = {"coin", "splash", "coin", "bomb", "coin", "mission"};
  size_t tick = 0;
  for (auto _ : state) {
    // An effect starts on every third tick and the list of six wraps after 18: tick 0 plays coin,
    // tick 3 splash, tick 15 mission, tick 18 coin again.
    if (tick % 3 == 0) m.play(effects[(tick / 3) % 6]);
    m.mix(out.data(), 1470);
    benchmark::DoNotOptimize(out.data());
    if (++tick % 1000 == 0) m.clearLog();
  }
  state.counters["tune_bytes_held"] = double(m.bytesHeld("tune1"));
  state.counters["tune_as_floats"] = double(m.frames("tune1") * sizeof(float));
  state.counters["ms_of_sound_per_tick"] = 1000.0 / 30;
}
BENCHMARK(BM_MixOneTickOfTuneAndEffects)->Unit(benchmark::kMicrosecond);

void BM_MixOneTickOfTuneAlone(benchmark::State& state) {
  rt::Mixer m;
  loadGameSounds(m, state);
  m.play("tune1", true);
  std::vector<float> out(2 * 1470);
  for (auto _ : state) {
    m.mix(out.data(), 1470);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixOneTickOfTuneAlone)->Unit(benchmark::kMicrosecond);

void BM_LoadTheSounds(benchmark::State& state) {
  for (auto _ : state) {
    rt::Mixer m;
    loadGameSounds(m, state);
    benchmark::DoNotOptimize(m.frames("tune1"));
  }
}
BENCHMARK(BM_LoadTheSounds)->Unit(benchmark::kMillisecond);

}  // namespace

// Loading the art: reading the library with the pages of one density, decoding all of them, and a
// whole headless bot session on those pages with the process's peak memory (run one density per
// process for its own peak: --benchmark_filter=BotSession/2).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BotSession.h"
#include "hosts/common/App.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/library/Library.h"

namespace {

double peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// The library read (every page's header checked), nothing decoded.
void BM_Load(benchmark::State& state) {
  const int density = int(state.range(0));
  for (auto _ : state) {
    rt::Library lib;
    std::string error;
    if (!lib.load(DRUBBLE_BENCH_ART_DIR, density, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(lib.pages().size());
  }
}
BENCHMARK(BM_Load)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The library read and every page decoded, spread over threads as the game does.
void BM_LoadAndDecodeAll(benchmark::State& state) {
  const int density = int(state.range(0));
  for (auto _ : state) {
    rt::Library lib;
    std::string error;
    if (!lib.load(DRUBBLE_BENCH_ART_DIR, density, &error)) state.SkipWithError(error.c_str());
    lib.decodeAll();
  }
}
BENCHMARK(BM_LoadAndDecodeAll)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The game on the headless host with its bot, run after run, on the pages of one density.
void BM_BotSession(benchmark::State& state) {
  const int density = int(state.range(0));
  const long ticks = 20000;
  const bench::BotSession session("art", density);
  for (auto _ : state) {
    {
      host::App app(session.options());
      host::HeadlessHost headless(app);
      std::string error;
      if (!app.start(&error)) {
        state.SkipWithError(error.c_str());
        break;
      }
      for (long t = 0; t < ticks; ++t) headless.step(nullptr);
    }
    rt::Library::instance().clear();
  }
  state.counters["ticks"] = double(ticks);
  state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_BotSession)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

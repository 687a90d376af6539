// The page's frame, natively: the game with its autopilot on the headless host at a density, and
// for each tick on the run's screen the view drawn and made into the straight RGBA picture the web
// host hands its canvas (rt::RgbaFrame, renewing what the stage's render wrote), timed part by
// part. The browser's own figures come from tests/web/measure.mjs; this one times the compositor
// and the present path alone (run it on a quiet core: taskset -c N).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "BotSession.h"
#include "game/Controller.h"
#include "hosts/common/App.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/bitmap/RgbaFrame.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The headless host, presenting as the page does.
class PageHost : public host::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void present(const rt::BitmapData& view) override {
    const auto t0 = Clock::now();
    int count = 0;
    const rt::Stage* stage = rt::Stage::current();
    const rt::PixelRect* boxes = stage ? stage->writtenSince(view, presented_, count) : nullptr;
    frame_.update(view, boxes, count);
    presented_ = view.version();
    for (const rt::PixelRect& r : frame_.dirty()) converted += double(r.w) * r.h;
    presentMs += msSince(t0);
  }
  double presentMs = 0, converted = 0;

 private:
  rt::RgbaFrame frame_;
  uint64_t presented_ = 0;
};

// Frames of the run's screen at density range(0): the tick, the render and the present timed.
void BM_PageFrame(benchmark::State& state) {
  const int density = int(state.range(0));
  const bench::BotSession session("page", density);
  {
    host::App app(session.options());
    PageHost page(app);
    std::string error;
    if (!app.start(&error)) {
      state.SkipWithError(error.c_str());
    } else {
      // To the run, as the page's measurement waits for it.
      for (int t = 0; t < 3000 && app.game().screen() != "theGame"; ++t) page.step(nullptr);
      double tickMs = 0, renderMs = 0;
      long frames = 0;
      for (auto _ : state) {
        auto t0 = Clock::now();
        page.step(nullptr);
        tickMs += msSince(t0);
        t0 = Clock::now();
        app.renderView();
        renderMs += msSince(t0);
        page.present(app.view());
        ++frames;
      }
      const double n = double(std::max(frames, 1L));
      state.counters["tick_ms"] = tickMs / n;
      state.counters["render_ms"] = renderMs / n;
      state.counters["present_ms"] = page.presentMs / n;
      state.counters["frame_ms"] = (tickMs + renderMs + page.presentMs) / n;
      state.counters["presented"] =
          page.converted / n / (double(app.view().pixelWidth()) * app.view().pixelHeight());
    }
  }
  rt::Library::instance().clear();
}
BENCHMARK(BM_PageFrame)->Arg(1)->Arg(2)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace

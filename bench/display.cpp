// Ticking and rendering a stage of about fifty animated clips.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"

namespace {

using namespace rt;

// Times a stage of clips built from made-up art, so no art directory is read. A scene first
// replaces the contents of the shared library with two clip definitions, then creates its clips
// from them by name, so the library must be filled before any clip is made. The benchmarks tick
// that stage, render it into a bitmap, or do both.
constexpr int kClips = 50;
constexpr int kFrames = 12;

// A 12-frame clip whose drawing turns and fades on every frame, with a hit rectangle and a child
// clip that comes and goes.
void buildArt() {
  Library& lib = Library::instance();
  lib.clear();
  auto page = std::make_shared<BitmapData>(32, 32, true, 0xFF2A9D8F, 2);
  page->fillRect({0, 0, 8, 8}, 0x00000000);
  DrawingDef d;
  d.id = "bench.svg#fish";
  d.page = std::make_shared<AtlasPage>(page);
  d.region = {0, 0, 64, 64};
  // The region is in page pixels, 64 for 32 logical units at density 2; the offset of -16 centres
  // the drawing on its origin, so it turns about its middle.
  d.offsetX = d.offsetY = -16;
  d.width = d.height = 32;
  int di = lib.addDrawing(d);

  ClipDef spark;
  spark.name = "Spark";
  InstanceDef dot;
  dot.id = 1;
  dot.kind = InstanceKind::Rect;
  dot.name = "dot";
  dot.box = {0, 0, 4, 4};
  spark.instances.push_back(dot);
  spark.frames.resize(2);
  spark.frames[0].placements.push_back({0});
  spark.frames[1].placements.push_back({0, 1, 1});
  lib.addClip(spark);

  ClipDef anim;
  anim.name = "Anim";
  InstanceDef fish;
  fish.id = 1;
  fish.kind = InstanceKind::Drawing;
  fish.name = "fish";
  fish.drawing = di;
  InstanceDef hit;
  hit.id = 2;
  hit.kind = InstanceKind::Rect;
  hit.name = "hitbox";
  hit.box = {-16, -16, 32, 32};
  InstanceDef sp;
  sp.id = 3;
  sp.kind = InstanceKind::Clip;
  sp.name = "spark";
  sp.symbol = "Spark";
  anim.instances = {fish, hit, sp};
  anim.frames.resize(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    Placement p;
    p.instance = 0;
    p.rotation = f * 30.0;
    // Runs from 0.5 on the first frame to about 0.96 on the last (f = 11); 0.5 * f comes first, so
    // the division is not an integer one.
    p.alpha = 0.5 + 0.5 * f / kFrames;
    p.x = f;
    anim.frames[size_t(f)].placements.push_back(p);
    // Placements name an instance by its index in the list above, not by its id: 1 is the hitbox,
    // whose id is 2.
    anim.frames[size_t(f)].placements.push_back(Placement{1});
    // Present at f = 0, 1, 4, 5, 8 and 9, so the child enters and leaves three times a loop.
    if (f % 4 < 2) anim.frames[size_t(f)].placements.push_back(Placement{2, 10, 0});
  }
  lib.addClip(anim);
}

struct Scene {
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  BitmapData view{Stage::WIDTH, Stage::HEIGHT, false, 0xFF000000};
  Scene() {
    buildArt();
    for (int i = 0; i < kClips; ++i) {
      auto c = Library::instance().createClip("Anim");
      c->setX(20 + (i % 10) * 60);
      c->setY(40 + (i / 10) * 80);
      // Frames count from 1, so starts run 1 to 12 and wrap at the thirteenth clip, which spreads
      // the clips over the whole animation.
      c->gotoAndPlay(1 + i % kFrames);
      stage->addChild(c);
    }
  }
};

void BM_Tick(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.stage->tick();
}
BENCHMARK(BM_Tick);

void BM_Render(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    s.stage->render(s.view);
    benchmark::DoNotOptimize(s.view.pixels());
  }
}
BENCHMARK(BM_Render)->Unit(benchmark::kMicrosecond);

void BM_TickAndRender(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    s.stage->tick();
    s.stage->render(s.view);
    benchmark::DoNotOptimize(s.view.pixels());
  }
}
BENCHMARK(BM_TickAndRender)->Unit(benchmark::kMicrosecond);

}  // namespace

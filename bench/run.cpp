// Ticks of a run with the scene drawn: water, steering, the hero, bubbles, camera, the three
// layers, the water line, droplets and the hero drawn into the mid layer; optionally the whole
// view composited as a host shows it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "game/Controller.h"
#include "game/Game.h"
#include "game/Main.h"
#include "general/Key.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "render/BGRenderer.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"

namespace {

// The run on a stage under a bare root holding the scene's holder and the two counters.
struct RunBench {
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  std::shared_ptr<rt::MovieClip> root = std::make_shared<rt::MovieClip>();
  // A game on the stage, not booted: the bare root stands in for its root clip.
  std::unique_ptr<game::Game> game = std::make_unique<game::Game>(*stage);
  DrubbleMain* run = &game->run();
  rt::BitmapData view{rt::Stage::WIDTH, rt::Stage::HEIGHT, false, 0xFF000000};
  long tick = 0;

  bool ok = false;

  RunBench() {
    auto& lib = rt::Library::instance();
    std::string error;
    if (!lib.loaded() && !lib.load(DRUBBLE_BENCH_ART_DIR, &error)) {
      std::fprintf(stderr, "cannot load the art: %s\n", error.c_str());
      return;
    }
    game->parts().sceneArt->renderPartsDown();
    game->random().seed(11);
    auto holder = std::make_shared<rt::DisplayObjectContainer>();
    holder->setName("gameContainer");
    auto coins = std::make_shared<rt::TextField>();
    coins->setName("coinsDisplay");
    auto distance = std::make_shared<rt::TextField>();
    distance->setName("distanceDisplay");
    root->addChild(holder);
    root->addChild(coins);
    root->addChild(distance);
    stage->addChild(root);
    game->parts().controller->root = root;
    run->boot();
    run->initGame();
    ok = true;
  }
  ~RunBench() {
    game.reset();
  }
  // One tick with the player climbing, leaping and looping, then letting go to fall and dive.
  void step() {
    if (tick % 150 == 0) game->parts().key->keysDown.insert(Key::SPACE);
    if (tick % 150 == 100) game->parts().key->keysDown.erase(Key::SPACE);
    ++tick;
    run->update();
  }
};

void BM_RunTick(benchmark::State& state) {
  RunBench b;
  if (!b.ok) {
    state.SkipWithError("no art");
    return;
  }
  for (int i = 0; i < 60; ++i) b.step();  // past the start
  for (auto _ : state) b.step();
  state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["metres"] = b.run->distance;
}
BENCHMARK(BM_RunTick)->Unit(benchmark::kMicrosecond);

// The same, with the view composited from the display tree as a host does every frame.
void BM_RunTickAndView(benchmark::State& state) {
  RunBench b;
  if (!b.ok) {
    state.SkipWithError("no art");
    return;
  }
  for (int i = 0; i < 60; ++i) b.step();
  for (auto _ : state) {
    b.step();
    b.stage->render(b.view);
  }
  state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunTickAndView)->Unit(benchmark::kMicrosecond);

}  // namespace

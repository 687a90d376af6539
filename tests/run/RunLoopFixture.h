#pragma once
#include <memory>

#include "RunFixture.h"
#include "game/Controller.h"
#include "game/Main.h"
#include "general/Key.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/services/Random.h"
#include "render/BGRenderer.h"
#include "render/BlittedParticleEffectManager.h"
#include "sound/SoundController.h"
#include "waterEffect/WaterSurfaceSimulator.h"

// The run object on a stage under a bare root that holds only what the game screen gives a run:
// the scene's holder and the two counters. Ticks are driven by hand, one update at a time.
class RunLoopTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    // The scene's pictures, as the boot draws them before any run.
    tg.parts().sceneArt->renderPartsDown();
    tg.random().seed(7);
    root = std::make_shared<rt::MovieClip>();
    gameContainer = std::make_shared<rt::DisplayObjectContainer>();
    gameContainer->setName("gameContainer");
    coinsText = std::make_shared<rt::TextField>();
    coinsText->setName("coinsDisplay");
    distanceText = std::make_shared<rt::TextField>();
    distanceText->setName("distanceDisplay");
    root->addChild(gameContainer);
    root->addChild(coinsText);
    root->addChild(distanceText);
    stage->addChild(root);
    tg.parts().controller->root = root;
    auto& lib = rt::Library::instance();
    sound().init(lib.createClip("SoundsClip"), lib.createClip("MusicClip"));
    run = &tg.run();
    run->boot();
  }

  // Sets a run up as the game screen's entry does.
  YourPlib& start() {
    run->initGame();
    return *run->thePlib;
  }
  YourPlib& hero() { return *run->thePlib; }
  BGRenderer& bg() { return *run->bgRenderer; }
  // The splash effect was started since the last call.
  bool splashSounded() {
    auto fx = sound().soundsClip ? sound().soundsClip->child<rt::MovieClip>("splash") : nullptr;
    if (!fx) return false;
    const bool played = fx->currentFrame() != 1;
    fx->gotoAndStop(1);
    return played;
  }
  // The water line under the hero, as the run reads it.
  double lineAtHero() { return bg().getWaterHeight(hero().wx) + 50; }

  // The test game's own stage (the game is not booted: the bare root stands in for its root clip).
  rt::Stage* stage = &tg.stage();
  std::shared_ptr<rt::MovieClip> root;
  std::shared_ptr<rt::DisplayObjectContainer> gameContainer;
  std::shared_ptr<rt::TextField> coinsText, distanceText;
  DrubbleMain* run = nullptr;
};

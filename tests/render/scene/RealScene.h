#pragma once
// The scene on the game's own art: a fresh launch with the scene's pictures drawn, and a run-like
// scene to tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "render/BGRenderer.h"
#include "support/FreshGame.h"
#include "support/TestArt.h"
#include "support/TestGame.h"
#include "waterEffect/WaterSurfaceSimulator.h"

namespace scenetest {

class RealScene : public testgame::FreshGame {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    loaded = testart::useBuiltArt(&error);
    ASSERT_TRUE(loaded) << error;
  }
  static void TearDownTestSuite() {
    testgame::GameHarness::resetEverything();
    testart::clearLibrary();
  }
  // A fresh launch whose scene pictures are drawn, as the boot draws them.
  void SetUp() override {
    FreshGame::SetUp();
    ASSERT_TRUE(loaded);
    art.renderPartsDown();
    tg.random().seed(7);
  }

  // A run-like scene: the chain as the run makes it, a fish swimming right along a path of heights.
  // Scenes draw the fixture's game's art and from its random source.
  struct Scene {
    GameParts& parts;
    WaterSurfaceSimulator sim{*parts.random};
    BGRenderer r{parts};
    double heroX = 200, heroY = 300;
    bool under = true;

    Scene(GameParts& p, int depth, bool toxic = false) : parts(p) {
      r.toxic = toxic;
      sim.init(15, 0.04, 0.04, 0.015);
      sim.randomRipples(1, 3);
      r.initBG(&sim, depth);
    }
    void tick(double toY) {
      sim.update();
      sim.randomRipples(1, 4);
      heroX += 8;
      heroY += std::clamp(toY - heroY, -12.0, 12.0);
      if (under) {
        r.doTrailBubble -= r.bloodTrail ? 2 : 1;
        if (r.doTrailBubble <= 0) r.trailBubblePos = {heroX - 24, heroY};
      } else {
        r.doTrailBubble = parts.random->intRange(2, 4);
      }
      r.moveTo(std::max(heroX - 128, r.xPos), heroY - 200);
      r.render();
      const bool nowUnder = heroY > r.getWaterHeight(heroX) + 50;
      if (nowUnder != under) {
        const int node = r.getWaterNode(heroX);
        if (node >= 0 && node < int(sim.nodes.size())) sim.splash(node, nowUnder ? 6 : -6);
        r.addSplashes(heroX, heroY - 20);
        under = nowUnder;
      }
    }
    // The three layers as the player sees them.
    std::shared_ptr<rt::BitmapData> picture() const {
      auto out = std::make_shared<rt::BitmapData>(620, 410, false, 0xFF000000u);
      out->draw(*r.containerClip);
      return out;
    }
  };

  static void save(const rt::BitmapData& b, const std::string& name) {
    const char* dir = std::getenv("DRUBBLE_SCENE_SHOTS");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    std::string error;
    EXPECT_TRUE(b.savePng((std::filesystem::path(dir) / (name + ".png")).string(), &error)) << error;
  }
  static bool inkInColumn(const rt::BitmapData& b, int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (b.getPixel32(x, y) >> 24) return true;
    return false;
  }

  SceneArt& art = *tg.parts().sceneArt;
  static inline bool loaded = false;
};

}  // namespace scenetest

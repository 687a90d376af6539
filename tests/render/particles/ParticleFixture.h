#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "platform/services/Timer.h"
#include "preRenderer/ClipPreRenderer.h"
#include "preRenderer/HandMadeClips.h"
#include "progress/PlibShop.h"
#include "render/BlittedParticleEffect.h"
#include "render/BlittedParticleEffectManager.h"
#include "sound/SoundController.h"
#include "support/FreshGame.h"
#include "support/TestArt.h"
#include "support/TestGame.h"

namespace fxtest {

constexpr int STATES = 28;
constexpr int SIDE = 4;  // every particle image is an opaque 4 x 4 square

// A colour of its own for each state of the hand-made particle art.
inline uint32_t stateColour(int s) {
  return 0xFF000000u | (uint32_t(s * 9) << 16) | (uint32_t(255 - s * 7) << 8) | uint32_t(s * 5);
}

// A fresh launch over an empty library and a game of its own (its run's effects, its
// pre-renderer): each test brings its own hand-made particle art.
class Particles : public testgame::FreshGame {
 protected:
  void SetUp() override {
    resetAll();
    tg.random().seed(20261223);
  }
  void TearDown() override {
    tg.end();  // its effects and frames hold clips of the test's art
    resetAll();
  }
  void resetAll() {
    testgame::GameHarness::resetEverything();
    tg.renew();
    rt::MovieClip::setSoundHandler(nullptr);
    testart::clearLibrary();
  }

  // The "particles" states 1..28, each one square of stateColour(s); converted when `convert`.
  void particleArt(bool convert = true) {
    std::vector<std::vector<Child>> frames;
    for (int s = 1; s <= STATES; ++s) {
      addAnim("pa" + std::to_string(s), {stateColour(s)}, {0, 0, SIDE, SIDE});
      frames.push_back({Child{"pa" + std::to_string(s)}});
    }
    addStateClip("particleStates", frames);
    pre().startParticles(rt::Library::instance().createClip("particleStates"));
    while (convert && !pre().preRenderDone) pre().onePreRenderCycle();
  }

  // The state whose image this is, 0 for none.
  int stateOf(const std::shared_ptr<rt::BitmapData>& image) {
    for (int s = 1; s <= STATES; ++s) {
      auto f = pre().getPreRenderedFrame("particles", "particle" + std::to_string(s), 1);
      if (f && image && f->frameData == image) return s;
    }
    return 0;
  }

  std::vector<std::shared_ptr<BlittedParticleEffect>>& live() { return *fx.liveEffects; }
  BlittedParticleEffect& newest() { return *live().back(); }

  // Parks every particle of an effect still, at x = x0 + step * i, y.
  static void spreadOut(BlittedParticleEffect& e, double x0, double y, double step) {
    for (size_t i = 0; i < e.xPoses.size(); ++i) {
      e.xPoses[i] = x0 + step * double(i);
      e.yPoses[i] = y;
      e.vxs[i] = e.vys[i] = 0;
    }
  }

  BlittedParticleEffectManager& fx = tg.run().particles;
  // The game's pre-renderer (a fresh launch makes a new one).
  ClipPreRenderer& pre() { return *tg.parts().preRenderer; }
  rt::BitmapData target{620, 410, true, 0x00000000};
  void clearTarget() { target.fillRect(target.rect(), 0x00000000); }
  bool targetEmpty() const {
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x)
        if (target.getPixel32(x, y)) return false;
    return true;
  }
};

}  // namespace fxtest

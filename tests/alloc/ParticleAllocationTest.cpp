// Effects are made and drawn inside the run's tick, which must not allocate once the run is going.
#include "render/particles/ParticleFixture.h"
#include "progress/PlibShop.h"
#include "support/CountingAllocator.h"

namespace fxtest {
namespace {


void aBusyMoment(BlittedParticleEffectManager& fx) {
  fx.newMineExplosion(300, 200);
  fx.newSmokeEffect(300, 200);
  fx.newMineExplosion(200, 100);
  fx.newSmokeEffect(200, 100);
  fx.newPlibBitsEffect(250, 150, PlibShop::STANDARDPLIB);
}

TEST_F(Particles, MakingAndDrawingEffectsAllocatesNothingOnceWarm) {
  particleArt();
  fx.init();
  aBusyMoment(fx);  // the first effects of each kind, the fading wrapper
  for (int t = 0; t < 30; ++t) fx.updateAndRender(target, 0, 0);
  ASSERT_TRUE(fx.liveEffects->empty());

  fx.init();  // a new run reuses what the last one made
  testalloc::allocations = 0;
  testalloc::armed = true;
  aBusyMoment(fx);
  int drawnTicks = 0;
  for (int t = 0; t < 30; ++t) {
    fx.updateAndRender(target, 0, 0);
    drawnTicks += !fx.liveEffects->empty();
  }
  testalloc::armed = false;
  EXPECT_EQ(testalloc::allocations.load(), 0);
  EXPECT_EQ(drawnTicks, 23) << "the fish bits outlive the rest";
  EXPECT_FALSE(targetEmpty());
}

}  // namespace
}  // namespace fxtest

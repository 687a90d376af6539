// Effects are made and drawn inside the run's tick, which must not allocate once the run is going.
#include "render/particles/ParticleFixture.h"
#include "progress/PlibShop.h"
#include "support/CountingAllocator.h"

namespace fxtest {
namespace {

using M = BlittedParticleEffectManager;

void aBusyMoment(SoundController& sound) {
  M::newMineExplosion(300, 200, sound);
  M::newSmokeEffect(300, 200);
  M::newMineExplosion(200, 100, sound);
  M::newSmokeEffect(200, 100);
  M::newPlibBitsEffect(250, 150, PlibShop::STANDARDPLIB);
}

TEST_F(Particles, MakingAndDrawingEffectsAllocatesNothingOnceWarm) {
  particleArt();
  M::init();
  aBusyMoment(sound());  // the first effects of each kind, the fading wrapper
  for (int t = 0; t < 30; ++t) M::updateAndRender(target, 0, 0);
  ASSERT_TRUE(M::liveEffects->empty());

  M::init();  // a new run reuses what the last one made
  testalloc::allocations = 0;
  testalloc::armed = true;
  aBusyMoment(sound());
  int drawnTicks = 0;
  for (int t = 0; t < 30; ++t) {
    M::updateAndRender(target, 0, 0);
    drawnTicks += !M::liveEffects->empty();
  }
  testalloc::armed = false;
  EXPECT_EQ(testalloc::allocations.load(), 0);
  EXPECT_EQ(drawnTicks, 23) << "the fish bits outlive the rest";
  EXPECT_FALSE(targetEmpty());
}

}  // namespace
}  // namespace fxtest

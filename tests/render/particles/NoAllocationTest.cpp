// Effects are made and drawn inside the run's tick, which must not allocate once the run is going.
#include <atomic>
#include <cstdlib>
#include <new>

#include "ParticleFixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace fxtest {
namespace {

using M = BlittedParticleEffectManager;

void aBusyMoment() {
  M::newMineExplosion(300, 200);
  M::newSmokeEffect(300, 200);
  M::newMineExplosion(200, 100);
  M::newSmokeEffect(200, 100);
  M::newPlibBitsEffect(250, 150);
}

TEST_F(Particles, MakingAndDrawingEffectsAllocatesNothingOnceWarm) {
  particleArt();
  M::init();
  aBusyMoment();  // the first effects of each kind, the fading wrapper
  for (int t = 0; t < 30; ++t) M::updateAndRender(target, 0, 0);
  ASSERT_TRUE(M::liveEffects->empty());

  M::init();  // a new run reuses what the last one made
  allocations = 0;
  counting = true;
  aBusyMoment();
  int drawnTicks = 0;
  for (int t = 0; t < 30; ++t) {
    M::updateAndRender(target, 0, 0);
    drawnTicks += !M::liveEffects->empty();
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(drawnTicks, 23) << "the fish bits outlive the rest";
  EXPECT_FALSE(targetEmpty());
}

}  // namespace
}  // namespace fxtest

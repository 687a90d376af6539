#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "support/CountingAllocator.h"
#include "support/TestPaths.h"

namespace {

// The audio device's thread must never wait on the allocator: mixing the compressed tune and a
// stream of effects, round its seam and through voices being stolen, allocates nothing.
TEST(MixerAllocation, MixingAllocatesNothing) {
  rt::Mixer m;
  rt::SoundBuffer tune;
  tune.name = "tune1";
  std::ifstream in(testpaths::artDir() / "sounds" / "tune1.ogg", std::ios::binary);
  tune.vorbis.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::string why;
  ASSERT_TRUE(m.addSound(std::move(tune), &why)) << why;
  for (const char* name : {"coin", "splash", "bomb"}) {
    rt::SoundBuffer b;
    b.name = name;
    b.samples.assign(20000, 0.1f);
    m.addSound(std::move(b));
  }
  const size_t tuneFrames = m.frames("tune1");
  ASSERT_GT(tuneFrames, 0u);
  m.play("tune1", true);
  std::vector<float> out(2 * 1470);
  const std::vector<std::string> effects = {"coin", "splash", "bomb"};
  for (size_t tick = 0; tick * 1470 < tuneFrames + 20 * 1470; ++tick) {
    // The game thread queues its plays (its log may allocate); the mix itself is counted.
    m.play(effects[tick % 3]);
    if (tick % 2) m.play("coin");
    testalloc::armed = true;
    m.mix(out.data(), 1470);
    testalloc::armed = false;
  }
  EXPECT_EQ(testalloc::allocations.load(), 0);
  m.clearLog();
}

}  // namespace

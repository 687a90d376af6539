#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/Wav.h"
#include "support/TestPaths.h"

namespace {

rt::SoundBuffer buf(const std::string& name, std::vector<float> s) {
  rt::SoundBuffer b;
  b.name = name;
  b.samples = std::move(s);
  return b;
}

class MixerTest : public ::testing::Test {
 protected:
  rt::Mixer m;
  void SetUp() override { m.setMasterVolume(1.0f); }
  // Left channel of `frames` mixed frames; checks that right matches left.
  std::vector<float> mixLeft(int frames) {
    std::vector<float> out(2 * size_t(frames), 123.0f);
    m.mix(out.data(), frames);
    std::vector<float> left;
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "frame " << i;
      left.push_back(out[2 * i]);
    }
    return left;
  }
};

void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "frame " << i;
}

TEST_F(MixerTest, TwoVoicesAreSummedAndASoundEndsOnItsOwn) {
  m.addSound(buf("a", {0.1f, 0.1f, 0.1f}));
  m.addSound(buf("b", {0.2f, 0.2f}));
  m.play("a");
  m.play("b");
  EXPECT_EQ(m.activeVoices(), 2);
  expectNear(mixLeft(5), {0.3f, 0.3f, 0.1f, 0.0f, 0.0f});
  EXPECT_EQ(m.activeVoices(), 0);
}

TEST_F(MixerTest, MasterVolumeScalesTheMix) {
  m.addSound(buf("a", {0.5f}));
  m.setMasterVolume(0.5f);
  m.play("a");
  expectNear(mixLeft(1), {0.25f});
}

TEST_F(MixerTest, ALoopWrapsAcrossCallsUntilStopped) {
  m.addSound(buf("tune", {0.1f, 0.2f, 0.3f}));
  m.play("tune", true);
  expectNear(mixLeft(2), {0.1f, 0.2f});
  expectNear(mixLeft(5), {0.3f, 0.1f, 0.2f, 0.3f, 0.1f});
  m.stopAll();
  EXPECT_EQ(m.activeVoices(), 0);
  expectNear(mixLeft(3), {0.0f, 0.0f, 0.0f});
}

TEST_F(MixerTest, StopAllSilencesEveryVoice) {
  m.addSound(buf("a", std::vector<float>(100, 0.1f)));
  for (int i = 0; i < 5; ++i) m.play("a", i % 2 == 0);
  m.stopAll();
  expectNear(mixLeft(4), {0, 0, 0, 0});
}

TEST_F(MixerTest, WhenAllVoicesAreBusyTheOldestIsReused) {
  m.addSound(buf("first", std::vector<float>(10, 0.01f)));
  m.addSound(buf("second", std::vector<float>(10, 0.002f)));
  m.addSound(buf("quiet", std::vector<float>(10, 0.0f)));
  m.addSound(buf("last", std::vector<float>(10, 0.04f)));
  m.play("first");
  m.play("second");
  for (int i = 2; i < rt::Mixer::VOICES; ++i) m.play("quiet");
  EXPECT_EQ(m.activeVoices(), rt::Mixer::VOICES);
  expectNear(mixLeft(1), {0.012f});
  m.play("last");  // takes the voice of "first", the oldest
  EXPECT_EQ(m.activeVoices(), rt::Mixer::VOICES);
  expectNear(mixLeft(1), {0.042f});
  m.play("last");  // then the voice of "second"
  expectNear(mixLeft(1), {0.08f});
}

TEST_F(MixerTest, TheLimiterIsLinearWhenQuietAndNeverPassesFullScale) {
  m.addSound(buf("loud", std::vector<float>(8, 0.9f)));
  m.addSound(buf("soft", std::vector<float>(8, -0.5f)));
  for (int i = 0; i < rt::Mixer::VOICES; ++i) m.play("loud");
  auto out = mixLeft(2);
  for (float v : out) {
    EXPECT_LE(v, 1.0f);
    EXPECT_GT(v, 0.95f);
  }
  m.stopAll();
  m.play("soft");
  expectNear(mixLeft(1), {-0.5f});
  m.play("soft");
  m.play("soft");
  auto neg = mixLeft(1);
  EXPECT_GT(neg[0], -1.0f);
  EXPECT_LT(neg[0], -0.8f);
}

TEST_F(MixerTest, ThePlayLogKeepsEveryRequestInOrder) {
  m.addSound(buf("coin", {0.1f}));
  m.play("coin");
  m.play("ghost");  // not loaded: logged, silent
  m.play("coin", true);
  EXPECT_EQ(m.playLog(), (std::vector<std::string>{"coin", "ghost", "coin"}));
  EXPECT_EQ(m.activeVoices(), 2);
  m.clearLog();
  EXPECT_TRUE(m.playLog().empty());
  m.reset();
  EXPECT_FALSE(m.hasSound("coin"));
  EXPECT_EQ(m.activeVoices(), 0);
}

TEST_F(MixerTest, ReplacingASoundStopsTheVoicesPlayingTheOldOne) {
  m.addSound(buf("a", std::vector<float>(100, 0.3f)));
  m.play("a", true);
  m.addSound(buf("a", std::vector<float>(100, 0.1f)));
  EXPECT_EQ(m.activeVoices(), 0);
  expectNear(mixLeft(1), {0.0f});
  m.play("a");
  expectNear(mixLeft(1), {0.1f});
}

TEST_F(MixerTest, TheDeviceThreadCanMixWhileTheGamePlays) {
  m.addSound(buf("a", std::vector<float>(300, 0.05f)));
  m.addSound(buf("b", std::vector<float>(50, -0.05f)));
  std::atomic<bool> done{false};
  std::atomic<bool> bad{false};
  std::thread device([&] {
    std::vector<float> out(512);
    while (!done) {
      m.mix(out.data(), 256);
      for (float v : out)
        if (!(std::fabs(v) < 1.0f)) bad = true;
    }
  });
  for (int i = 0; i < 20000; ++i) {
    m.play(i % 3 ? "a" : "b", i % 7 == 0);
    if (i % 50 == 0) m.stopAll();
    if (i % 1000 == 0) m.clearLog();
  }
  done = true;
  device.join();
  EXPECT_FALSE(bad);
}

TEST_F(MixerTest, LoadDirectoryNamesSoundsAfterTheirFilesAndReportsABadOne) {
  testpaths::TempDir tmp;
  ASSERT_TRUE(rt::writeWav((tmp.path() / "coin.wav").string(), {0.5f, -0.5f}, 44100));
  ASSERT_TRUE(rt::writeWav((tmp.path() / "splash.wav").string(), {0.25f}, 44100));
  std::ofstream(tmp.path() / "broken.wav") << "not a wave";
  std::ofstream(tmp.path() / "notes.txt") << "ignored";
  std::string why;
  EXPECT_FALSE(m.loadDirectory(tmp.path().string(), &why));
  EXPECT_NE(why.find("broken.wav"), std::string::npos) << why;
  ASSERT_TRUE(m.hasSound("coin"));
  EXPECT_TRUE(m.hasSound("splash"));
  EXPECT_FALSE(m.hasSound("broken"));
  EXPECT_FALSE(m.hasSound("notes"));
  EXPECT_NEAR(m.sound("coin")->samples[1], -0.5f, 1.0 / 32767);

  std::filesystem::remove(tmp.path() / "broken.wav");
  rt::Mixer fresh;
  EXPECT_TRUE(fresh.loadDirectory(tmp.path().string(), &why)) << why;
  EXPECT_FALSE(fresh.loadDirectory((tmp.path() / "nowhere").string(), &why));
  EXPECT_NE(why.find("nowhere"), std::string::npos) << why;
}

}  // namespace

/*
 * Plays short buffers of known samples through rt::Mixer and checks what comes out frame by frame.
 * buf() makes a sound, addSound() registers it under its name, play() starts it, and mixLeft()
 * pulls frames. Pulling frames is also what moves time on for the mixer, so the lengths passed to
 * mixLeft() decide where each voice stands when the next call comes. The tests cover summing,
 * looping, reuse of voices, merging and layering of starts, the limiter, mixing on a second
 * thread, and loading wave files from a folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

// One sample is one frame, and the tests expect it alike on both channels.
rt::SoundBuffer buf(const std::string& name, std::vector<float> s) {
  rt::SoundBuffer b;
  b.name = name;
  b.samples = std::move(s);
  return b;
}

class MixerTest : public ::testing::Test {
 protected:
  rt::Mixer m;
  // At full volume the expected values are plain sums of the samples.
  void SetUp() override { m.setMasterVolume(1.0f); }
  // Left channel of `frames` mixed frames; checks that right matches left.
  std::vector<float> mixLeft(int frames) {
    // Filled with a value no mix gives, so a frame that mix() failed to write shows up instead of
    // passing for silence.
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
  // Stops here on a length mismatch, because the loop indexes both lists.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "frame " << i;
}

// "a" lasts three frames and "b" two: 0.1 + 0.2 = 0.3 twice, then 0.1 alone, then silence. Both
// voices are free again after that one call.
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

// The second call goes on at the third sample, 0.3, and wraps from there, so the position in the
// loop has to survive between calls.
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

// Every sound has a level of its own, so the sum tells which voices are playing. At first it is
// 0.001 + 0.01 + 0.002 = 0.013. With "last" in place of "first" it is 0.001 + 0.002 + 0.04 =
// 0.043, and with "later" in place of "second" 0.001 + 0.04 + 0.1 = 0.141.
TEST_F(MixerTest, WhenAllVoicesAreBusyTheOldestIsReusedButNotTheTune) {
  m.addSound(buf("tune", std::vector<float>(10, 0.001f)));
  m.addSound(buf("first", std::vector<float>(10, 0.01f)));
  m.addSound(buf("second", std::vector<float>(10, 0.002f)));
  m.addSound(buf("last", std::vector<float>(10, 0.04f)));
  m.play("tune", true);
  m.play("first");
  m.play("second");
  // Takes up the remaining voices with silence. Each gets its own name, because starts of one
  // sound in the same tick would merge into a single voice.
  for (int i = 3; i < rt::Mixer::VOICES; ++i) {
    const std::string name = "quiet" + std::to_string(i);
    m.addSound(buf(name, std::vector<float>(10, 0.0f)));
    m.play(name);
  }
  EXPECT_EQ(m.activeVoices(), rt::Mixer::VOICES);
  expectNear(mixLeft(1), {0.013f});
  m.play("last");  // takes the voice of "first", the oldest that is not a loop
  EXPECT_EQ(m.activeVoices(), rt::Mixer::VOICES);
  expectNear(mixLeft(1), {0.043f});
  m.addSound(buf("later", std::vector<float>(10, 0.1f)));
  m.play("later");  // then the voice of "second"
  expectNear(mixLeft(1), {0.141f});
}

TEST_F(MixerTest, TheLimiterIsLinearWhenQuietAndNeverPassesItsCeiling) {
  for (int i = 0; i < rt::Mixer::VOICES; ++i) {
    const std::string name = "loud" + std::to_string(i);
    m.addSound(buf(name, std::vector<float>(8, 0.9f)));
    m.play(name);
  }
  m.addSound(buf("soft", std::vector<float>(8, -0.5f)));
  m.addSound(buf("soft2", std::vector<float>(8, -0.5f)));
  m.addSound(buf("soft3", std::vector<float>(8, -0.5f)));
  auto out = mixLeft(8);
  for (float v : out) EXPECT_NEAR(v, rt::Mixer::CEILING, 1e-5);  // 14.4 brought down to the ceiling
  m.stopAll();
  m.play("soft");
  // The first frame is already exact, so the limiting of the loud mix before stopAll() must not
  // carry over into it.
  expectNear(mixLeft(1), {-0.5f});  // untouched
  m.stopAll();
  m.play("soft");
  m.play("soft2");
  m.play("soft3");
  // Three times -0.5 is -1.5, so the limiter has to act on negative peaks too, yet keep the result
  // close to its ceiling.
  auto neg = mixLeft(8);
  for (float v : neg) {
    EXPECT_GE(v, -rt::Mixer::CEILING);
    EXPECT_LT(v, -0.85f);
  }
}

TEST_F(MixerTest, TheLimiterLetsGoGentlyAfterAPeak) {
  // A loud blip over a steady tone: the tone dips under the blip and comes back without a jump.
  m.addSound(buf("tone", std::vector<float>(44100, 0.4f)));
  std::vector<float> blip(100, 0.0f);
  // 100 silent frames and then 50 loud ones, so the blip covers frames 100 to 149, where the sum
  // would be 1.6.
  blip.insert(blip.end(), 50, 1.2f);
  m.addSound(buf("blip", blip));
  m.play("tone");
  m.play("blip");
  auto out = mixLeft(20000);
  float top = 0, biggestStep = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    top = std::max(top, std::fabs(out[i]));
    // Compares frames from 151 on with the one before, which leaves out the drop at frame 150
    // where the blip itself ends.
    if (i > 150) biggestStep = std::max(biggestStep, std::fabs(out[i] - out[i - 1]));
  }
  EXPECT_LE(top, rt::Mixer::CEILING);
  EXPECT_LT(out[151], 0.4f);                // still held down just after the blip
  EXPECT_LT(biggestStep, 0.01f);            // and let go smoothly
  EXPECT_NEAR(out.back(), 0.4f, 1e-3);      // back to the tone's own level
}

TEST_F(MixerTest, StartsOfOneSoundInOneTickAreOneStart) {
  // However many coins a row gives in one tick, the mix is that of one coin.
  std::vector<float> coin(3000);
  for (size_t i = 0; i < coin.size(); ++i) coin[i] = 0.3f * std::sin(float(i) * 0.2f);
  m.addSound(buf("coin", coin));
  m.play("coin");
  const auto once = mixLeft(3000);
  for (int starts : {2, 3, 10, 50, 300}) {
    m.stopAll();
    for (int k = 0; k < starts; ++k) m.play("coin");
    expectNear(mixLeft(3000), once);
    EXPECT_EQ(m.activeVoices(), 0) << starts;
  }
  // Spread through the first tick of the sound they are still that one start.
  m.stopAll();
  // The second start comes 700 frames in and must add nothing: 700 + 2300 frames together have to
  // equal the 3000 of a single coin.
  m.play("coin");
  auto a = mixLeft(700);
  m.play("coin");
  auto b = mixLeft(2300);
  a.insert(a.end(), b.begin(), b.end());
  expectNear(a, once);
}

TEST_F(MixerTest, StartsATickApartLayerUpToALimitAndTheOldestFadesOut) {
  m.addSound(buf("coin", std::vector<float>(20000, 0.1f)));
  // The starts are exactly SAME_START frames apart, so that distance must already count as a new
  // start.
  const int tick = rt::Mixer::SAME_START;
  std::vector<float> out;
  for (int k = 0; k < rt::Mixer::PER_SOUND + 1; ++k) {
    m.play("coin");
    auto part = mixLeft(tick);
    out.insert(out.end(), part.begin(), part.end());
  }
  for (int k = 0; k < rt::Mixer::PER_SOUND; ++k)
    EXPECT_NEAR(out[size_t(k * tick + 10)], 0.1f * float(k + 1), 1e-6) << "layer " << k;
  // The fourth start: the first voice fades over a few milliseconds instead of stopping dead.
  const size_t fourth = size_t(rt::Mixer::PER_SOUND * tick);
  // On the first frame of the extra start the oldest voice is still at full level, so for a moment
  // one layer more than the limit is heard.
  EXPECT_NEAR(out[fourth], 0.1f * float(rt::Mixer::PER_SOUND + 1), 1e-6);
  float step = 0;
  for (size_t i = fourth + 1; i < out.size(); ++i) step = std::max(step, std::fabs(out[i] - out[i - 1]));
  // Fading a level of 0.1 over FADE frames changes the sum by 0.1 / FADE per frame; the factor
  // leaves 1% for rounding. A voice cut off at once would give a step of 0.1.
  EXPECT_LT(step, 0.1f / rt::Mixer::FADE * 1.01f);
  EXPECT_NEAR(out[fourth + rt::Mixer::FADE + 5], 0.1f * float(rt::Mixer::PER_SOUND), 1e-6);
  EXPECT_EQ(m.activeVoices(), rt::Mixer::PER_SOUND);
}

TEST_F(MixerTest, ThePlayLogKeepsEveryRequestInOrder) {
  m.addSound(buf("coin", {0.1f}));
  m.play("coin");
  m.play("ghost");  // not loaded: logged, silent
  m.play("coin", true);  // in the same tick: the same start, now looping
  EXPECT_EQ(m.playLog(), (std::vector<std::string>{"coin", "ghost", "coin"}));
  EXPECT_EQ(m.activeVoices(), 1);
  // The sound is a single sample long, so only a looping voice can fill three frames.
  expectNear(mixLeft(3), {0.1f, 0.1f, 0.1f});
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
  // The old loop must be gone as soon as the buffer is replaced, not at the next mix.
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
    // 512 floats are 256 stereo frames.
    std::vector<float> out(512);
    while (!done) {
      m.mix(out.data(), 256);
      // The check is written as "not below 1", so that a NaN, for which every comparison is false,
      // counts as bad too.
      for (float v : out)
        if (!(std::fabs(v) < 1.0f)) bad = true;
    }
  });
  for (int i = 0; i < 20000; ++i) {
    // Mixes one-shots and loops of both sounds: every third call plays "b", and every seventh
    // loops.
    m.play(i % 3 ? "a" : "b", i % 7 == 0);
    if (i % 50 == 0) m.stopAll();
    if (i % 1000 == 0) m.clearLog();
  }
  // Must be set before join(), as the thread only leaves its loop when it sees the flag.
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
  // One bad file makes the whole call return false, yet the good sounds beside it are still
  // loaded, as the checks below show.
  EXPECT_FALSE(m.loadDirectory(tmp.path().string(), &why));
  EXPECT_NE(why.find("broken.wav"), std::string::npos) << why;
  ASSERT_TRUE(m.hasSound("coin"));
  EXPECT_TRUE(m.hasSound("splash"));
  EXPECT_FALSE(m.hasSound("broken"));
  EXPECT_FALSE(m.hasSound("notes"));
  // Allows for one step of a 16-bit sample.
  EXPECT_NEAR(m.sound("coin")->samples[1], -0.5f, 1.0 / 32767);

  std::filesystem::remove(tmp.path() / "broken.wav");
  // A new mixer, so nothing from the first load can help. notes.txt is still in the folder and
  // must not count as an error.
  rt::Mixer fresh;
  EXPECT_TRUE(fresh.loadDirectory(tmp.path().string(), &why)) << why;
  EXPECT_FALSE(fresh.loadDirectory((tmp.path() / "nowhere").string(), &why));
  EXPECT_NE(why.find("nowhere"), std::string::npos) << why;
}

}  // namespace

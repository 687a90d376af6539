#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/Wav.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

std::string soundc() { return (testpaths::binaryDir() / "tools/soundc/soundc").string(); }

class SoundcTest : public ::testing::Test {
 protected:
  testpaths::TempDir tmp;
  fs::path in() const { return tmp.path() / "in"; }
  fs::path out() const { return tmp.path() / "out"; }
  void recipe(const std::string& name, const std::string& text) {
    fs::create_directories(in());
    std::ofstream(in() / (name + ".json")) << text;
  }
  testproc::Result run() { return testproc::run(soundc(), {"--in", in().string(), "--out", out().string()}); }
  std::vector<float> read(const std::string& name) {
    std::vector<float> s;
    std::string why;
    EXPECT_TRUE(rt::readWav((out() / (name + ".wav")).string(), s, &why)) << why;
    return s;
  }
};

float peakOf(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

TEST_F(SoundcTest, AnEffectLastsUntilItsLastLayerEndsAndHitsItsPeak) {
  recipe("blip", R"({"kind": "effect", "peak": 0.6, "layers": [
      {"wave": "square", "freq": 880, "length": 0.1},
      {"wave": "noise", "start": 0.15, "length": 0.05, "filter": {"type": "lowpass", "cutoff": 2000}}]})");
  auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  auto s = read("blip");
  EXPECT_EQ(s.size(), size_t(0.2 * 44100));
  EXPECT_NEAR(peakOf(s), 0.6, 2.0 / 32767);
  // Silence between the layers, sound inside them.
  float gap = 0, first = 0;
  for (size_t i = size_t(0.105 * 44100); i < size_t(0.145 * 44100); ++i) gap = std::max(gap, std::fabs(s[i]));
  for (size_t i = 0; i < size_t(0.05 * 44100); ++i) first = std::max(first, std::fabs(s[i]));
  EXPECT_EQ(gap, 0.0f);
  EXPECT_GT(first, 0.3f);
}

TEST_F(SoundcTest, APitchSweepMovesTheFrequency) {
  recipe("sweep", R"({"kind": "effect", "layers": [
      {"wave": "sine", "freq": 200, "freqEnd": 2000, "length": 1.0,
       "envelope": {"attack": 0.001, "decay": 0.001, "sustain": 1, "release": 0.001}}]})");
  ASSERT_EQ(run().status, 0);
  auto s = read("sweep");
  auto crossings = [&](double from, double to) {
    int n = 0;
    for (size_t i = size_t(from * 44100) + 1; i < size_t(to * 44100); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n / 2.0 / (to - from);  // cycles a second
  };
  EXPECT_NEAR(crossings(0.0, 0.1), 200 * std::pow(10.0, 0.05), 25);
  EXPECT_NEAR(crossings(0.9, 1.0), 200 * std::pow(10.0, 0.95), 120);
}

TEST_F(SoundcTest, ATuneIsOneLoopLongAndRingsOnAcrossTheSeam) {
  // Two bars of two beats at 120: 2 s. The last note rings a second past the end.
  recipe("ring", R"({"kind": "tune", "tempo": 120, "beatsPerBar": 2, "bars": 2, "peak": 0.5,
      "voices": [{"name": "lead", "wave": "sine", "gate": 1,
                  "envelope": {"attack": 0.01, "decay": 0.01, "sustain": 1, "release": 1.0},
                  "notes": "-:3 A4:1"}]})");
  auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  auto s = read("ring");
  ASSERT_EQ(s.size(), size_t(2 * 44100));
  EXPECT_NEAR(peakOf(s), 0.5, 2.0 / 32767);
  // The tail carries on at the start, and the seam is no bigger a step than the note's own.
  float head = 0;
  for (size_t i = 0; i < 4410; ++i) head = std::max(head, std::fabs(s[i]));
  EXPECT_GT(head, 0.1f);
  float step = 0;
  for (size_t i = size_t(1.6 * 44100); i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(std::fabs(s.front() - s.back()), step * 1.01f);
}

TEST_F(SoundcTest, PatternsRepeatsChordsAndDrumsAllFitTheLoop) {
  recipe("song", R"({"kind": "tune", "tempo": 100, "bars": 2,
      "patterns": {"bar": "C4:1 E4:1 G4:1 -:1", "hit": "k:1 h:1/2 h:1/2 s+h:1 -:1"},
      "voices": [{"name": "lead", "wave": "square", "notes": ["@bar", "@bar"]},
                 {"name": "pad", "wave": "triangle", "arp": 0.25, "notes": "C4+E4+G4:8"},
                 {"name": "chords", "wave": "saw", "notes": "C4+E4+G4:4 | F4+A4+C5:4"},
                 {"name": "kit", "wave": "drums", "repeat": 2, "notes": "@hit"}]})");
  auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("song").size(), size_t(std::llround(8 * 0.6 * 44100)));
}

TEST_F(SoundcTest, TheSameRecipeGivesTheSameFile) {
  recipe("n", R"({"kind": "effect", "layers": [{"wave": "noise", "length": 0.1}]})");
  ASSERT_EQ(run().status, 0);
  auto a = read("n");
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(read("n"), a);
}

TEST_F(SoundcTest, BadRecipesStopWithTheFileAndTheFault) {
  const std::string layer = R"({"wave": "sine", "freq": 440, "length": 0.1})";
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"not JSON", "{\"kind\": ", "not valid JSON"},
      {"no kind", R"({"layers": [)" + layer + "]}", "kind: missing"},
      {"unknown kind", R"({"kind": "song"})", "unknown kind \"song\""},
      {"unknown wave", R"({"kind": "effect", "layers": [{"wave": "sqare", "freq": 440, "length": 0.1}]})",
       "layers[0].wave: unknown wave \"sqare\""},
      {"unknown field", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440, "length": 0.1, "lenght": 1}]})",
       "layers[0].lenght: unknown field"},
      {"no length", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440}]})", "layers[0].length: missing"},
      {"no layers", R"({"kind": "effect", "layers": []})", "layers: must be a list"},
      {"release too long",
       R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440, "length": 0.1, "envelope": {"release": 0.5}}]})",
       "layers[0].envelope.release: longer than the layer"},
      {"frequency as text", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": "high", "length": 0.1}]})",
       "layers[0].freq: must be a number"},
      {"negative start", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440, "length": 0.1, "start": -1}]})",
       "layers[0].start: must lie"},
      {"bad filter", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440, "length": 0.1,
        "filter": {"type": "notch", "cutoff": 100}}]})", "layers[0].filter.type: unknown filter"},
      {"silent", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440, "length": 0.1, "gain": 0}]})",
       "silent"},
      {"unknown note", R"({"kind": "tune", "tempo": 120, "bars": 1, "voices": [{"name": "a", "wave": "sine",
        "notes": "C4:2 H4:2"}]})", "unknown note \"H4\""},
      {"note without length", R"({"kind": "tune", "tempo": 120, "bars": 1, "voices": [{"name": "a", "wave": "sine",
        "notes": "C4:2 D4"}]})", "\"D4\" has no length"},
      {"voice too short", R"({"kind": "tune", "tempo": 120, "bars": 2, "voices": [{"name": "a", "wave": "sine",
        "notes": "C4:4 D4:3"}]})", "voices[0].notes: the notes last 7 beats, the loop 8"},
      {"missing pattern", R"({"kind": "tune", "tempo": 120, "bars": 1, "voices": [{"name": "a", "wave": "sine",
        "notes": "@verse"}]})", "no pattern \"verse\""},
      {"pattern cycle", R"({"kind": "tune", "tempo": 120, "bars": 1, "patterns": {"a": "@b", "b": "@a"},
        "voices": [{"name": "a", "wave": "sine", "notes": "@a"}]})", "nest too deep"},
      {"bad drum", R"({"kind": "tune", "tempo": 120, "bars": 1, "voices": [{"name": "d", "wave": "drums",
        "notes": "k:2 x:2"}]})", "drums are k, s and h"},
      {"no tempo", R"({"kind": "tune", "bars": 1, "voices": [{"name": "a", "wave": "sine", "notes": "C4:4"}]})",
       "tempo: missing"},
  };
  for (const Case& c : cases) {
    fs::remove_all(in());
    recipe("broken", c.text);
    auto r = run();
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("broken.json"), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_FALSE(fs::exists(out() / "broken.wav")) << c.what;
  }
}

TEST_F(SoundcTest, ABadCommandLineIsRefused) {
  EXPECT_EQ(testproc::run(soundc(), {"--in", in().string()}).status, 2);
  auto r = testproc::run(soundc(), {"--in", (tmp.path() / "nowhere").string(), "--out", out().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nowhere"), std::string::npos) << r.err;
}

// The game's own sounds, as this build made them.
TEST(GameSounds, EveryEffectAndTheTuneAreThereAndFitting) {
  struct Case {
    const char* name;
    double minSec, maxSec;
  };
  const Case cases[] = {
      {"splash", 0.2, 1.0}, {"chomp", 0.1, 0.6},    {"coin", 0.1, 0.6},    {"bomb", 0.5, 2.0},
      {"slamshut", 0.1, 0.6}, {"mission", 0.4, 1.5}, {"spend", 0.3, 1.2}, {"tune1", 30, 60},
  };
  for (const Case& c : cases) {
    std::vector<float> s;
    std::string why;
    ASSERT_TRUE(rt::readWav((testpaths::artDir() / "sounds" / (std::string(c.name) + ".wav")).string(), s, &why))
        << why;
    const double sec = double(s.size()) / 44100;
    EXPECT_GE(sec, c.minSec) << c.name;
    EXPECT_LE(sec, c.maxSec) << c.name;
    const float peak = peakOf(s);
    EXPECT_LT(peak, 0.95f) << c.name << " is too close to clipping";
    EXPECT_GT(peak, 0.3f) << c.name << " is too quiet";
  }
}

TEST(GameSounds, TheTuneLoopsWithoutAClick) {
  std::vector<float> s;
  std::string why;
  ASSERT_TRUE(rt::readWav((testpaths::artDir() / "sounds" / "tune1.wav").string(), s, &why)) << why;
  ASSERT_GT(s.size(), 1000u);
  // The step across the seam is an ordinary step: well under the 99th percentile of all steps.
  std::vector<float> steps;
  for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
  std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
  const float p99 = steps[steps.size() * 99 / 100];
  EXPECT_LT(std::fabs(s.front() - s.back()), p99);
}

}  // namespace

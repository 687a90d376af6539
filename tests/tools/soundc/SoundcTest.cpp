/*
 * Runs the sound compiler as a process of its own on small JSON recipes, then decodes the WAV or
 * Ogg files it writes and measures their length, peak, offset, pitch, brightness and loop seam.
 * Tests of the compiler write recipes into a temporary folder, run it once over that folder and
 * read the results back by name. The same measuring helpers serve a last group of tests that runs
 * no compiler and needs the game's sounds already built in the art folder. Times become sample
 * counts at 44100 a second throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/Vorbis.h"
#include "platform/audio/Wav.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

std::string soundc() { return (testpaths::binaryDir() / "tools/soundc/soundc").string(); }

// A failed decode is recorded but does not end the test: ASSERT needs a function returning void,
// and this one returns the samples. Callers may therefore get an empty list.
std::vector<float> decodeTune(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> s;
  std::string why;
  EXPECT_TRUE(rt::decodeVorbis(bytes.data(), bytes.size(), s, &why)) << file << ": " << why;
  return s;
}

// GoogleTest builds a new fixture for each test, so each has its own temporary folder. Recipes add
// up in the input folder until a test clears it, and one run compiles them together.
class SoundcTest : public ::testing::Test {
 protected:
  testpaths::TempDir tmp;
  fs::path in() const { return tmp.path() / "in"; }
  fs::path out() const { return tmp.path() / "out"; }
  void recipe(const std::string& name, const std::string& text) {
    fs::create_directories(in());
    // The name becomes the name of the output file, and using it again overwrites the recipe. The
    // unnamed stream closes at the end of the statement, so the text is on disk before the
    // compiler starts.
    std::ofstream(in() / (name + ".json")) << text;
  }
  testproc::Result run() { return testproc::run(soundc(), {"--in", in().string(), "--out", out().string()}); }
  std::vector<float> read(const std::string& name) {
    std::vector<float> s;
    std::string why;
    EXPECT_TRUE(rt::readWav((out() / (name + ".wav")).string(), s, &why)) << why;
    return s;
  }
  std::vector<float> readTune(const std::string& name) { return decodeTune(out() / (name + ".ogg")); }
};

// The average sample is the constant offset a sound carries. An empty sound counts as 0, which
// avoids dividing by zero.
double meanOf(const std::vector<float>& s) {
  double m = 0;
  for (float v : s) m += v;
  return s.empty() ? 0 : m / double(s.size());
}

// RMS of the loudest 100 ms of a sound, in dB under full scale: how loud it reads when it plays.
double loudestDb(const std::vector<float>& s) {
  // 100 ms at 44100 samples a second.
  const size_t w = 4410;
  double best = 0, sum = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    sum += double(s[i]) * s[i];
    // The window slides: the newest square comes in and the one 4410 samples back drops out, so
    // the sound is gone through once.
    if (i >= w) sum -= double(s[i - w]) * s[i - w];
    // Counts only once the window is full. A shorter sound is averaged over its own length: with
    // 2000 samples the only reading is taken at i = 1999.
    if (i + 1 >= std::min(w, s.size())) best = std::max(best, sum / double(std::min(w, s.size())));
  }
  // The value is a power, hence 10 and not 20 times the logarithm: a steady 0.5 gives 0.25, about
  // -6 dB. The floor turns pure silence into -120 dB, where the logarithm of 0 would be minus
  // infinity.
  return 10 * std::log10(std::max(best, 1e-12));
}

// The loop as it plays: once through, round the seam and on. The largest bend (second difference)
// within a few samples of the seam must be no bigger than the 99.9th percentile of bends over the
// whole loop: a click is a bend far beyond the tune's own.
void expectSmoothSeam(const fs::path& file, const char* what) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  rt::VorbisStream stream;
  std::string why;
  ASSERT_TRUE(stream.open(bytes.data(), bytes.size(), &why)) << what << ": " << why;
  const size_t n = stream.frames();
  ASSERT_GT(n, 1000u) << what;
  // Room for the whole loop and 4096 samples of the next round, laid end to end so that index n is
  // the first sample after the seam.
  std::vector<float> s(n + 4096);
  ASSERT_EQ(size_t(stream.read(s.data(), int(n))), n) << what;
  ASSERT_EQ(stream.read(s.data() + n, 16), 0) << what << ": the loop ends where it says";
  // The read that follows is placed right behind the loop's last sample, as a player would hear
  // it.
  ASSERT_TRUE(stream.rewind(true)) << what;
  ASSERT_EQ(stream.read(s.data() + n, 4096), 4096) << what;
  // Zero on a straight line, large at a corner: samples 0, 0, 0.5 bend by 0.5. It needs a
  // neighbour on both sides, so i must be at least 1.
  auto bend = [&](size_t i) { return std::fabs(s[i + 1] - 2 * s[i] + s[i - 1]); };
  std::vector<float> all;
  for (size_t i = 1; i + 1 < n; ++i) all.push_back(bend(i));
  // Puts just the wanted rank in its place, without sorting the rest: of 100000 bends, the one at
  // index 99900.
  std::nth_element(all.begin(), all.begin() + long(all.size() * 999 / 1000), all.end());
  const float p999 = all[all.size() * 999 / 1000];
  float atSeam = 0;
  // Sixteen bends, eight on each side of the seam. With their neighbours they read samples n - 9
  // to n + 8.
  for (size_t i = n - 8; i < n + 8; ++i) atSeam = std::max(atSeam, bend(i));
  EXPECT_LE(atSeam, p999) << what << ": the seam bends by " << atSeam;
  // Past the blend it is the loop's start again, sample for sample.
  for (size_t k = rt::VorbisStream::SEAM; k < 4096; ++k) ASSERT_EQ(s[n + k], s[k]) << what << " " << k;
}

float peakOf(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

TEST_F(SoundcTest, AnEffectLastsUntilItsLastLayerEndsAndHitsItsPeak) {
  // The square ends at 0.1 s and the noise runs from 0.15 to 0.2 s, so the file must last 0.2 s,
  // or 8820 samples.
  recipe("blip", R"({"kind": "effect", "peak": 0.6, "layers": [
      {"wave": "square", "freq": 880, "length": 0.1},
      {"wave": "noise", "start": 0.15, "length": 0.05, "filter": {"type": "lowpass", "cutoff": 2000}}]})");
  auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  auto s = read("blip");
  EXPECT_EQ(s.size(), size_t(0.2 * 44100));
  // Two steps of a 16-bit sample are allowed for rounding.
  EXPECT_NEAR(peakOf(s), 0.6, 2.0 / 32767);
  // Silence between the layers, sound inside them.
  float gap = 0, first = 0;
  // The window stays 5 ms clear of both layers. What lies between them must be exactly zero, not
  // just quiet.
  for (size_t i = size_t(0.105 * 44100); i < size_t(0.145 * 44100); ++i) gap = std::max(gap, std::fabs(s[i]));
  for (size_t i = 0; i < size_t(0.05 * 44100); ++i) first = std::max(first, std::fabs(s[i]));
  EXPECT_EQ(gap, 0.0f);
  EXPECT_GT(first, 0.3f);
}

TEST_F(SoundcTest, APitchSweepMovesTheFrequency) {
  // The envelope is almost flat, so the tone sounds at full level in both windows measured below.
  recipe("sweep", R"({"kind": "effect", "layers": [
      {"wave": "sine", "freq": 200, "freqEnd": 2000, "length": 1.0,
       "envelope": {"attack": 0.001, "decay": 0.001, "sustain": 1, "release": 0.001}}]})");
  ASSERT_EQ(run().status, 0);
  auto s = read("sweep");
  // A sine changes sign twice a cycle, hence the half. Over 0.1 s one crossing more or less moves
  // the result by 5 Hz.
  auto crossings = [&](double from, double to) {
    int n = 0;
    for (size_t i = size_t(from * 44100) + 1; i < size_t(to * 44100); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n / 2.0 / (to - from);  // cycles a second
  };
  // The sweep is even in pitch, not in hertz: from 200 to 2000 the frequency after t seconds is
  // 200 * 10^t. The middle of each window is expected, about 224 Hz at 0.05 s and 1783 Hz at 0.95
  // s.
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
  EXPECT_FALSE(fs::exists(out() / "ring.wav"));  // a tune is kept compressed
  auto s = readTune("ring");
  ASSERT_EQ(s.size(), size_t(2 * 44100));
  // The margin is wider than for an effect, because Vorbis does not give the samples back exactly.
  EXPECT_NEAR(peakOf(s), 0.5, 0.03);
  // The tail carries on at the start, and the seam is no bigger a step than the note's own.
  float head = 0;
  // The voice opens with three beats of rest, so sound in the first 100 ms can only be the last
  // note's release carried round the end.
  for (size_t i = 0; i < 4410; ++i) head = std::max(head, std::fabs(s[i]));
  EXPECT_GT(head, 0.1f);
  float step = 0;
  // The note starts at 1.5 s. From 1.6 s on its attack is over, and its largest step from sample
  // to sample sets the scale for the step across the seam.
  for (size_t i = size_t(1.6 * 44100); i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(std::fabs(s.front() - s.back()), step * 1.5f);
  // Comes last because an ASSERT that fails inside the helper leaves the helper alone, not this
  // test.
  expectSmoothSeam(out() / "ring.ogg", "ring");
}

TEST_F(SoundcTest, PatternsRepeatsChordsAndDrumsAllFitTheLoop) {
  // Each voice must fill 8 beats in its own way: the pattern of 4 beats named twice, one chord of
  // 8, two chords of 4 parted by a bar line, and the drum pattern (1 + 1/2 + 1/2 + 1 + 1 = 4)
  // repeated twice.
  recipe("song", R"({"kind": "tune", "tempo": 100, "bars": 2,
      "patterns": {"bar": "C4:1 E4:1 G4:1 -:1", "hit": "k:1 h:1/2 h:1/2 s+h:1 -:1"},
      "voices": [{"name": "lead", "wave": "square", "notes": ["@bar", "@bar"]},
                 {"name": "pad", "wave": "triangle", "arp": 0.25, "notes": "C4+E4+G4:8"},
                 {"name": "chords", "wave": "saw", "notes": "C4+E4+G4:4 | F4+A4+C5:4"},
                 {"name": "kit", "wave": "drums", "repeat": 2, "notes": "@hit"}]})");
  auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  // A beat at 100 a minute lasts 0.6 s. Rounding matters, since a product a hair under the whole
  // number would lose a sample if cut off.
  EXPECT_EQ(readTune("song").size(), size_t(std::llround(8 * 0.6 * 44100)));
}

TEST_F(SoundcTest, ASoundThatChangesKindLeavesNoStaleFile) {
  // The stale file is planted before the compiler's first run, so the folder has to be made here.
  fs::create_directories(out());
  std::ofstream(out() / "theme.wav") << "left over from when the tune was written whole";
  recipe("theme", R"({"kind": "tune", "tempo": 120, "bars": 1,
      "voices": [{"name": "a", "wave": "sine", "notes": "C4:4"}]})");
  ASSERT_EQ(run().status, 0);
  EXPECT_FALSE(fs::exists(out() / "theme.wav"));
  EXPECT_EQ(readTune("theme").size(), size_t(2 * 44100));
  // The same name now holds an effect, so the second run has to clear away the Ogg file the first
  // one wrote.
  recipe("theme", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440, "length": 0.1}]})");
  ASSERT_EQ(run().status, 0);
  EXPECT_FALSE(fs::exists(out() / "theme.ogg"));
  EXPECT_EQ(read("theme").size(), size_t(0.1 * 44100));
}

TEST_F(SoundcTest, NoRecipeLeavesAnOffset) {
  // Narrow pulses, a falling thump and a dark rumble all carry an offset of their own when made
  // naively; none is left in the file, and each still starts and ends at silence.
  const char* layers[] = {
      R"({"wave": "square", "duty": 0.1, "freq": 300, "length": 0.2})",
      R"({"wave": "square", "duty": 0.25, "freq": 987.77, "length": 0.075,
          "envelope": {"attack": 0.002, "decay": 0.03, "sustain": 0.8, "release": 0.01}})",
      R"({"wave": "sine", "freq": 150, "freqEnd": 40, "length": 0.15,
          "envelope": {"attack": 0.001, "decay": 0.05, "sustain": 0.2, "release": 0.08}})",
      R"({"wave": "noise", "length": 0.3, "filter": {"type": "lowpass", "cutoff": 80}})",
      R"({"wave": "saw", "freq": 55, "length": 0.4, "filter": {"type": "lowpass", "cutoff": 2000,
          "cutoffEnd": 100, "sweep": 0.1}})",
  };
  for (const char* layer : layers) {
    fs::remove_all(in());
    recipe("dc", std::string(R"({"kind": "effect", "peak": 0.8, "layers": [)") + layer + "]}");
    auto r = run();
    ASSERT_EQ(r.status, 0) << r.err;
    auto s = read("dc");
    // The bound is between six and seven steps of a 16-bit sample.
    EXPECT_LT(std::fabs(meanOf(s)), 2e-4) << layer;
    // Taking a constant off the whole sound would mend the mean but could lift its silent ends
    // away from zero. The checks on the first and last sample catch that.
    EXPECT_LT(std::fabs(s.front()), 0.01f) << layer;
    EXPECT_LT(std::fabs(s.back()), 0.01f) << layer;
  }
  // A tune has the same duty to carry no offset. Short pulses and a kick on each beat put it to
  // the test, and both voices fill the 8 beats.
  recipe("dc", R"({"kind": "tune", "tempo": 120, "bars": 2, "voices": [
      {"name": "pulse", "wave": "square", "duty": 0.2, "notes": "C3:1 -:1 G2:2 C3:4"},
      {"name": "kit", "wave": "drums", "notes": "k:1 k:1 k:1 k+s:1 k:1 k:1 k:1 k:1"}]})");
  ASSERT_EQ(run().status, 0);
  EXPECT_LT(std::fabs(meanOf(readTune("dc"))), 2e-4);
}

TEST_F(SoundcTest, AFilterSweepCanBeQuickerThanTheNote) {
  // A plucked bass: the filter closes within 80 ms of a note that holds for half a second. How
  // bright the note is: its mean bend (second difference) against its mean level.
  auto brightness = [&](const std::vector<float>& s, double from, double to) {
    // Dividing by the level takes loudness out, so windows of different volume can be compared.
    // The sum reads one sample past the window, so the window must end before the sound does.
    double bend = 0, level = 0;
    for (size_t i = size_t(from * 44100); i < size_t(to * 44100); ++i) {
      bend += std::fabs(s[i + 1] - 2 * s[i] + s[i - 1]);
      level += std::fabs(s[i]);
    }
    return bend / level;
  };
  // Left open inside the filter, so that one recipe can add a sweep and the other just close the
  // brackets.
  const std::string saw = R"({"wave": "saw", "freq": 110, "length": 0.5,
      "envelope": {"attack": 0.002, "decay": 0.01, "sustain": 1, "release": 0.05},
      "filter": {"type": "lowpass", "cutoff": 6000, "cutoffEnd": 300)";
  recipe("pluck", R"({"kind": "effect", "layers": [)" + saw + R"(, "sweep": 0.08}}]})");
  recipe("slow", R"({"kind": "effect", "layers": [)" + saw + "}}]}");
  ASSERT_EQ(run().status, 0);
  auto pluck = read("pluck"), slow = read("slow");
  // The first window lies within the 80 ms sweep, the second well after it, when the cutoff has
  // come down to 300.
  EXPECT_GT(brightness(pluck, 0.005, 0.03), 3 * brightness(pluck, 0.15, 0.3));
  // Without the field the cutoff takes the whole note: still bright at 0.15 s.
  EXPECT_GT(brightness(slow, 0.15, 0.3), 2 * brightness(pluck, 0.15, 0.3));
}

TEST_F(SoundcTest, UnisonAndDetuneSpreadANote) {
  // Three copies 10 cents apart beat against each other: the level swells and dips within a
  // second, where one plain copy holds steady.
  auto swing = [&](const std::vector<float>& s) {
    // Ratio of the highest to the lowest peak among windows of 50 ms: peaks of 0.5 and 0.25 give
    // 2. The first and last 100 ms are left out, because the attack and decay there would pass for
    // a swing.
    float lo = 1, hi = 0;
    for (size_t w = 4410; w + 2205 < s.size() - 4410; w += 2205) {
      float top = 0;
      for (size_t i = w; i < w + 2205; ++i) top = std::max(top, std::fabs(s[i]));
      lo = std::min(lo, top), hi = std::max(hi, top);
    }
    return hi / lo;
  };
  const std::string voice = R"({"name": "pad", "wave": "sine", "gate": 1,
      "envelope": {"attack": 0.05, "decay": 0.05, "sustain": 1, "release": 0.05}, "notes": "A3:4")";
  recipe("wide", R"({"kind": "tune", "tempo": 120, "bars": 1, "voices": [)" + voice +
                     R"(, "unison": {"voices": 3, "cents": 10}}]})");
  recipe("plain", R"({"kind": "tune", "tempo": 120, "bars": 1, "voices": [)" + voice + "}]}");
  recipe("sharp", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440, "detune": 100, "length": 1,
      "envelope": {"attack": 0.001, "decay": 0.001, "sustain": 1, "release": 0.001}}]})");
  auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(swing(readTune("wide")), 1.5f);
  EXPECT_LT(swing(readTune("plain")), 1.15f);
  auto sharp = read("sharp");
  int crossings = 0;
  // The sound lasts one second, so half its sign changes is its frequency. A detune of 100 must
  // turn 440 into about 466 Hz; without it the count would miss by 26.
  for (size_t i = 1; i < sharp.size(); ++i) crossings += (sharp[i - 1] < 0) != (sharp[i] < 0);
  EXPECT_NEAR(crossings / 2.0, 440 * std::pow(2.0, 1.0 / 12), 3);  // a semitone up
}

TEST_F(SoundcTest, TheSameRecipeGivesTheSameFile) {
  // Noise is the wave where a source of chance that differed from run to run would show.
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
    // Part of the message the compiler must print. The field "what" only labels a failing case.
    const char* says;
  };
  // Messages give the path to the faulty field, with lists counted from 0. The short voice shows
  // the sum: 4 + 3 beats make 7, while two bars of four need 8. In the pattern cycle a leads to b
  // and b back to a, which would never end without a limit on depth.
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
      {"quality out of range", R"({"kind": "tune", "tempo": 120, "bars": 1, "quality": 2,
        "voices": [{"name": "a", "wave": "sine", "notes": "C4:4"}]})", "quality: must lie from -0.1 to 1"},
      {"quality on an effect", R"({"kind": "effect", "quality": 0.5, "layers": [)" + layer + "]}",
       "quality: unknown field"},
      {"unison without cents", R"({"kind": "tune", "tempo": 120, "bars": 1,
        "voices": [{"name": "a", "wave": "sine", "unison": {"voices": 3}, "notes": "C4:4"}]})",
       "voices[0].unison.cents: missing"},
      {"unison on drums", R"({"kind": "tune", "tempo": 120, "bars": 1,
        "voices": [{"name": "d", "wave": "drums", "unison": {"voices": 2, "cents": 5}, "notes": "k:4"}]})",
       "a drums voice takes only"},
      {"detune too far", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440, "length": 0.1,
        "detune": 500}]})", "layers[0].detune: must lie"},
      {"sweep of no time", R"({"kind": "effect", "layers": [{"wave": "sine", "freq": 440, "length": 0.1,
        "filter": {"type": "lowpass", "cutoff": 100, "sweep": 0}}]})", "layers[0].filter.sweep: must lie"},
  };
  for (const Case& c : cases) {
    // The recipe of the case before goes, so a fault reported can only come from this one.
    fs::remove_all(in());
    recipe("broken", c.text);
    auto r = run();
    // Status 1 stands for a fault in the input; a wrong command line gives 2.
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("broken.json"), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    // Neither form may be left behind, whichever kind the recipe asked for.
    EXPECT_FALSE(fs::exists(out() / "broken.wav")) << c.what;
    EXPECT_FALSE(fs::exists(out() / "broken.ogg")) << c.what;
  }
}

TEST_F(SoundcTest, ABadCommandLineIsRefused) {
  // No output folder is named. The input folder does not exist either, since no recipe was
  // written, yet the status is 2, so the missing option is what counts.
  EXPECT_EQ(testproc::run(soundc(), {"--in", in().string()}).status, 2);
  // A complete command line whose input folder is missing fails with status 1 and names the
  // folder.
  auto r = testproc::run(soundc(), {"--in", (tmp.path() / "nowhere").string(), "--out", out().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nowhere"), std::string::npos) << r.err;
}

// The game's own sounds, as this build made them.
std::vector<float> gameSound(const std::string& name) {
  std::vector<float> s;
  std::string why;
  EXPECT_TRUE(rt::readWav((testpaths::artDir() / "sounds" / (name + ".wav")).string(), s, &why)) << why;
  return s;
}

// The set whose levels are compared with each other. The tune is not in it, being measured against
// the set. A new effect belongs here and also in the table of lengths in the test below.
const char* const EFFECTS[] = {"splash", "chomp", "coin", "bomb", "slamshut", "mission", "spend"};

TEST(GameSounds, EveryEffectAndTheTuneAreThereAndFitting) {
  struct Case {
    const char* name;
    double minSec, maxSec;
  };
  const Case cases[] = {
      {"splash", 0.2, 1.0}, {"chomp", 0.1, 0.6},    {"coin", 0.1, 0.6},    {"bomb", 0.5, 2.0},
      {"slamshut", 0.1, 0.6}, {"mission", 0.4, 1.5}, {"spend", 0.3, 1.2}, {"tune1", 90, 180},
  };
  for (const Case& c : cases) {
    // The tune is kept as Ogg and the effects as WAV, so the name decides which decoder is used.
    const bool tune = std::string(c.name) == "tune1";
    const std::vector<float> s =
        tune ? decodeTune(testpaths::artDir() / "sounds" / "tune1.ogg") : gameSound(c.name);
    const double sec = double(s.size()) / 44100;
    EXPECT_GE(sec, c.minSec) << c.name;
    EXPECT_LE(sec, c.maxSec) << c.name;
    const float peak = peakOf(s);
    // The peak must lie between 0.1 and 0.7 of full scale, for the tune as for the effects.
    EXPECT_LT(peak, 0.7f) << c.name << " leaves too little room in the mix";
    EXPECT_GT(peak, 0.1f) << c.name << " is too quiet";
    EXPECT_LT(std::fabs(meanOf(s)), 1e-3) << c.name << " carries an offset";
  }
  // Leaving both forms of the tune in the folder is a fault, as it is for the recipes above.
  EXPECT_FALSE(fs::exists(testpaths::artDir() / "sounds" / "tune1.wav"));
}

TEST(GameSounds, TheEffectsAreBalancedAndTheTuneSitsUnderThem) {
  std::vector<double> levels;
  for (const char* name : EFFECTS) levels.push_back(loudestDb(gameSound(name)));
  std::vector<double> sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  // The fourth of seven sorted levels. A median barely moves when one effect is far too loud, so
  // the outlier fails by itself and does not drag the others along.
  const double median = sorted[sorted.size() / 2];
  for (size_t i = 0; i < levels.size(); ++i)
    EXPECT_NEAR(levels[i], median, 3.0) << EFFECTS[i] << " stands out of the set (" << levels[i] << " dB)";
  const std::vector<float> tune = decodeTune(testpaths::artDir() / "sounds" / "tune1.ogg");
  double sum = 0;
  for (float v : tune) sum += double(v) * v;
  // The power of the whole tune on average, unlike loudestDb, which finds the loudest 100 ms.
  const double tuneDb = 10 * std::log10(sum / double(tune.size()));
  // The tune is held down twice: on average more than 4 dB below the median effect, and below that
  // median even at its loudest.
  EXPECT_LT(tuneDb, median - 4) << "the tune leaves the effects no room";
  EXPECT_LT(loudestDb(tune), median) << "the tune's loudest moment drowns the effects";
}

TEST(GameSounds, TheTuneLoopsWithoutAClickOnceCompressed) {
  // The check made on the small test recipe, here on the tune as the game ships it, with its real
  // notes and compression.
  expectSmoothSeam(testpaths::artDir() / "sounds" / "tune1.ogg", "tune1");
}

}  // namespace

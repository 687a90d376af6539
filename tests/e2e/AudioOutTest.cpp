#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/audio/Mixer.h"
#include "platform/audio/Vorbis.h"
#include "platform/audio/Wav.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

using testproc::drubbleBinary;
using testproc::run;

constexpr size_t TICK = 1470;     // frames of mix per tick at 30 ticks a second
constexpr float MASTER = 0.8f;    // the mixer's volume as the game leaves it

// The left channel of a 16-bit stereo WAV as whole sample values, checking the format.
std::vector<int16_t> readLeft(const fs::path& p, int* channels) {
  const std::string b = testpaths::readFile(p);
  std::vector<int16_t> left;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return left;
  auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, b.data() + at, 4); return v; };
  auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, b.data() + at, 2); return v; };
  *channels = u16(22);
  EXPECT_EQ(u16(20), 1);        // PCM
  EXPECT_EQ(u32(24), 44100u);   // rate
  EXPECT_EQ(u16(34), 16);       // bits
  EXPECT_EQ(b.compare(36, 4, "data"), 0);
  const size_t len = u32(40);
  EXPECT_EQ(len, b.size() - 44) << "the header's length is up to date";
  for (size_t at = 44; at + 2 * size_t(*channels) <= b.size(); at += 2 * size_t(*channels)) {
    int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    left.push_back(v);
  }
  return left;
}

struct Event {
  long long tick;
  std::string key, name;
};

std::vector<Event> readEvents(const fs::path& p) {
  std::vector<Event> out;
  std::istringstream lines(testpaths::readFile(p));
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line);
    for (const char* k : {"sound", "music", "stopsound"})
      if (j.contains(k)) out.push_back({j["tick"].get<long long>(), k, j[k].is_string() ? j[k].get<std::string>() : ""});
  }
  return out;
}

struct Session {
  const char* what;
  std::vector<std::string> args;
  long long ticks;
};

class AudioOut : public ::testing::TestWithParam<Session> {};

// A few thousand ticks of play, the mix written: it never reaches full scale, and it holds the tune
// and each effect the events name, at its tick, at its own level, and nothing else.
TEST_P(AudioOut, TheMixHoldsEveryEffectAtItsTickAndNeverClips) {
  const Session& s = GetParam();
  testpaths::TempDir dir;
  const fs::path wav = dir.path() / "mix.wav", events = dir.path() / "events.jsonl";
  std::vector<std::string> args = {"--headless", "--save-dir", (dir.path() / "save").string(), "--ticks",
                                   std::to_string(s.ticks), "--audio-out", wav.string(), "--events-out",
                                   events.string()};
  args.insert(args.end(), s.args.begin(), s.args.end());
  auto r = run(drubbleBinary(), args);
  ASSERT_EQ(r.status, 0) << r.err;

  int channels = 0;
  const std::vector<int16_t> pcm = readLeft(wav, &channels);
  EXPECT_EQ(channels, 2);
  ASSERT_EQ(pcm.size(), size_t(s.ticks) * TICK);
  int top = 0;
  for (int16_t v : pcm) top = std::max(top, std::abs(int(v)));
  EXPECT_LT(top, 32767) << "full scale";
  EXPECT_LE(top, int(rt::Mixer::CEILING * 32767) + 1) << "past the limiter's ceiling";

  // The tune as the mixer plays it, from each start to the next stop.
  const std::string tuneBytes = testpaths::readFile(testpaths::artDir() / "sounds" / "tune1.ogg");
  rt::VorbisStream tune;
  std::string why;
  ASSERT_TRUE(tune.open(reinterpret_cast<const uint8_t*>(tuneBytes.data()), tuneBytes.size(), &why)) << why;
  std::vector<float> expected(pcm.size(), 0.0f);
  const std::vector<Event> evs = readEvents(events);
  long long musicFrom = -1;
  auto playTune = [&](size_t from, size_t to) {
    ASSERT_TRUE(tune.rewind());
    for (size_t i = from; i < to;) {
      const int got = tune.read(&expected[i], int(std::min<size_t>(to - i, 4096)));
      if (got == 0) {
        ASSERT_TRUE(tune.rewind(true));
      }
      i += size_t(got);
    }
  };
  for (const Event& e : evs) {
    const size_t at = size_t(e.tick - 1) * TICK;
    if (e.key == "stopsound" && musicFrom >= 0) playTune(size_t(musicFrom), at), musicFrom = -1;
    if (e.key == "music") musicFrom = (long long)at;
  }
  if (musicFrom >= 0) playTune(size_t(musicFrom), pcm.size());
  for (float& v : expected) v *= MASTER;

  std::vector<float> residual(pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i) residual[i] = float(pcm[i]) / 32767.0f - expected[i];

  std::map<std::string, std::vector<float>> effects;
  std::vector<bool> nearEffect(pcm.size(), false);
  for (const Event& e : evs)  // the tune rises over its first frames
    if (e.key == "music")
      for (size_t i = size_t(e.tick - 1) * TICK; i < std::min(pcm.size(), size_t(e.tick - 1) * TICK + rt::Mixer::FADE); ++i)
        nearEffect[i] = true;
  std::map<std::string, int> heard;
  for (const Event& e : evs) {
    if (e.key != "sound") continue;
    auto& fx = effects[e.name];
    if (fx.empty()) {
      ASSERT_TRUE(rt::readWav((testpaths::artDir() / "sounds" / (e.name + ".wav")).string(), fx, &why)) << why;
    }
    const size_t at = size_t(e.tick - 1) * TICK;
    for (size_t i = at; i < std::min(pcm.size(), at + fx.size() + 13230); ++i) nearEffect[i] = true;
    // How much of the effect the file holds from its tick on: 1 is the effect at its own level.
    const size_t len = std::min({fx.size(), size_t(4410), pcm.size() - at});
    if (len < 400) continue;  // too close to the end to tell
    double dot = 0, self = 0;
    for (size_t k = 0; k < len; ++k) {
      dot += double(residual[at + k]) * fx[k] * MASTER;
      self += double(fx[k]) * fx[k] * MASTER * MASTER;
    }
    const double level = dot / self;
    EXPECT_GT(level, 0.6) << e.name << " at tick " << e.tick << " is hardly heard";
    // Two starts in one tick would read as 2; the sound's own tail from a tick before, ringing at
    // the same pitch, adds a little.
    EXPECT_LT(level, 1.8) << e.name << " at tick " << e.tick << " sounds twice over";
    ++heard[e.name];
  }
  EXPECT_GT(heard["coin"], 5) << "the session takes coins";
  // Away from the effects the file is the tune alone, to the last bit.
  double rest = 0;
  size_t restN = 0;
  for (size_t i = 0; i < pcm.size(); ++i)
    if (!nearEffect[i]) rest += double(residual[i]) * residual[i], ++restN;
  ASSERT_GT(restN, pcm.size() / 4);
  EXPECT_LT(std::sqrt(rest / double(restN)), 1e-4) << "something other than the tune and the effects";
}

INSTANTIATE_TEST_SUITE_P(Sessions, AudioOut,
                         ::testing::Values(Session{"bot 7", {"--seed", "7", "--bot"}, 3000},
                                           Session{"bot 31", {"--seed", "31", "--bot"}, 4500},
                                           Session{"play 5", {"--seed", "5", "--play"}, 1600}));

TEST(AudioOutOption, IsForHeadlessRunsAndNeedsAWritableFile) {
  auto bad = run(drubbleBinary(), {"--audio-out", "/tmp/x.wav"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--audio-out only applies to --headless runs"), std::string::npos) << bad.err;
  auto none = run(drubbleBinary(), {"--headless", "--audio-out"});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("--audio-out needs a file"), std::string::npos) << none.err;
  testpaths::TempDir dir;
  auto nowhere = run(drubbleBinary(), {"--headless", "--ticks", "3", "--save-dir", (dir.path() / "s").string(),
                                       "--audio-out", (dir.path() / "no" / "such" / "x.wav").string()});
  // Refused at start, as bad input, before a tick is run.
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_NE(nowhere.err.find("--audio-out " + (dir.path() / "no" / "such" / "x.wav").string() + ": "), std::string::npos)
      << nowhere.err;
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/Vorbis.h"
#include "platform/audio/Wav.h"
#include "support/OggFixture.h"
#include "support/TestPaths.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The game's tune as this build compressed it.
const Bytes& tuneFile() {
  static const Bytes b = [] {
    std::ifstream in(testpaths::artDir() / "sounds" / "tune1.ogg", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return b;
}

const std::vector<float>& tuneSamples() {
  static const std::vector<float> s = [] {
    std::vector<float> out;
    std::string why;
    EXPECT_TRUE(rt::decodeVorbis(tuneFile().data(), tuneFile().size(), out, &why)) << why;
    return out;
  }();
  return s;
}

using testogg::get32;
using testogg::pageStarts;
using testogg::put32;
using testogg::resealPage;

rt::SoundBuffer compressed(const std::string& name, Bytes bytes) {
  rt::SoundBuffer s;
  s.name = name;
  s.vorbis = std::move(bytes);
  return s;
}

TEST(Vorbis, TheTuneDecodesToExactlyItsLoop) {
  ASSERT_GT(tuneFile().size(), 1000u);
  std::string why;
  EXPECT_TRUE(rt::checkOggPages(tuneFile().data(), tuneFile().size(), &why)) << why;
  rt::VorbisStream s;
  ASSERT_TRUE(s.open(tuneFile().data(), tuneFile().size(), &why)) << why;
  EXPECT_EQ(s.frames(), tuneSamples().size());
  float top = 0, sum = 0;
  for (float x : tuneSamples()) top = std::max(top, std::fabs(x)), sum += x;
  EXPECT_GT(top, 0.2f);
  EXPECT_LT(top, 0.7f);
  EXPECT_LT(std::fabs(sum / float(tuneSamples().size())), 1e-3f) << "offset";
  // Back to the start gives the same samples again.
  std::vector<float> again(5000);
  ASSERT_TRUE(s.rewind());
  ASSERT_EQ(s.read(again.data(), 5000), 5000);
  for (size_t i = 0; i < again.size(); ++i) ASSERT_EQ(again[i], tuneSamples()[i]) << i;
}

TEST(Vorbis, DamagedFilesAreRefusedWithTheReason) {
  const Bytes& good = tuneFile();
  const auto pages = pageStarts(good);
  ASSERT_GT(pages.size(), 6u);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* says;
  };
  std::vector<Case> cases;
  cases.push_back({"not Ogg", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "cut short"});
  Bytes garbage(4000, 0x5A);
  cases.push_back({"garbage", garbage, "not an Ogg page"});
  cases.push_back({"cut inside a page", Bytes(good.begin(), good.begin() + long(good.size() / 2)), "cut short"});
  cases.push_back({"cut at a page", Bytes(good.begin(), good.begin() + long(pages[pages.size() - 2])), "no last page"});
  Bytes flipped = good;
  flipped[pages[4] + 200] ^= 0x10;
  cases.push_back({"a flipped bit", flipped, "checksum"});
  Bytes header = good;
  header[pages[0] + 40] ^= 0xFF;
  cases.push_back({"a damaged first page", header, "checksum"});
  Bytes extra = good;
  extra.insert(extra.end(), 100, 0);
  cases.push_back({"data after the end", extra, "after the last page"});
  Bytes missing = good;
  missing.erase(missing.begin() + long(pages[4]), missing.begin() + long(pages[5]));
  cases.push_back({"a page left out", missing, "missing"});

  for (const Case& c : cases) {
    rt::Mixer m;
    std::string why;
    EXPECT_FALSE(m.addSound(compressed("tune", c.bytes), &why)) << c.what;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    EXPECT_FALSE(m.hasSound("tune")) << c.what;
    m.play("tune", true);
    EXPECT_EQ(m.activeVoices(), 0) << c.what;
  }
}

TEST(Vorbis, HeadersWhoseLengthsLieAreRefusedBeforeTheDecoderReadsThem) {
  // Each case changes header bytes in place and seals every page again, so only the Vorbis
  // headers themselves are wrong. The comment and setup headers open the second page.
  const Bytes& good = tuneFile();
  const auto pages = pageStarts(good);
  const size_t id = pages[0] + 28, comment = pages[1] + 27 + good[pages[1] + 26];
  ASSERT_EQ(good[id], 1);
  ASSERT_EQ(good[comment], 3);
  const size_t vendorLen = comment + 7, count = vendorLen + 4 + get32(good, vendorLen);
  ASSERT_GE(get32(good, count), 1u);  // the encoder wrote comments (the loop points among them)
  size_t setup = count + 4;
  for (uint32_t i = 0; i < get32(good, count); ++i) setup += 4 + get32(good, setup);
  ++setup;  // the framing byte
  ASSERT_EQ(good[setup], 5);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"65536 comments, the first 0xFFFFFFF0 long", [&](Bytes& b) { b = testogg::lyingComments(b); }, "comment count"},
      {"a comment longer than its header", [&](Bytes& b) { put32(b, count + 4, 0xFFFFFFF0u); }, "a comment runs past"},
      {"a comment one byte too long",
       [&](Bytes& b) {
         size_t last = count + 4;
         for (uint32_t i = 0; i + 1 < get32(good, count); ++i) last += 4 + get32(good, last);
         put32(b, last, get32(good, last) + 1);
       },
       "framing bit"},
      {"a vendor string past the end", [&](Bytes& b) { put32(b, vendorLen, 0xFFFFFFFFu); }, "vendor string"},
      {"no channels", [&](Bytes& b) { b[id + 11] = 0; }, "identification header"},
      {"block sizes out of range", [&](Bytes& b) { b[id + 28] = 0xFF; }, "identification header"},
      {"the comment header's type", [&](Bytes& b) { b[comment] = 7; }, "no comment header"},
      {"a codebook's sync pattern", [&](Bytes& b) { b[setup + 8] ^= 0x40; }, "sync pattern"},
      {"more codebooks than there are", [&](Bytes& b) { b[setup + 7] = 0xFF; }, "Ogg Vorbis: "},
      {"the setup header's type", [&](Bytes& b) { b[setup] = 1; }, "no setup header"},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    for (size_t p : pageStarts(bad)) resealPage(bad, p);
    std::string why;
    ASSERT_TRUE(rt::checkOggPages(bad.data(), bad.size(), &why)) << c.what << ": " << why;
    EXPECT_FALSE(rt::checkVorbisHeaders(bad.data(), bad.size(), &why)) << c.what;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    rt::Mixer m;
    EXPECT_FALSE(m.addSound(compressed("tune", bad), &why)) << c.what;
    EXPECT_FALSE(m.hasSound("tune")) << c.what;
  }
  std::string why;
  EXPECT_TRUE(rt::checkVorbisHeaders(good.data(), good.size(), &why)) << why;
}

// A setup header whose codebooks pass every bound yet do not make a code: the decoder refuses it
// after setting memory aside for it, which must come back (the sanitizer build checks).
TEST(Vorbis, ASetupHeaderTheDecoderRefusesLeavesNothingBehind) {
  const std::string text = testpaths::readFile(testpaths::fixtures() / "ogg" / "refused-sparse-book-1.ogg");
  ASSERT_FALSE(text.empty());
  const Bytes bytes(text.begin(), text.end());
  rt::Mixer m;
  std::string why;
  EXPECT_FALSE(m.addSound(compressed("tune", bytes), &why));
  EXPECT_NE(why.find("Ogg Vorbis"), std::string::npos) << why;
}

TEST(Vorbis, LoadDirectoryNamesADamagedTuneAndLoadsTheRest) {
  testpaths::TempDir tmp;
  Bytes cut(tuneFile().begin(), tuneFile().begin() + 5000);
  std::ofstream(tmp.path() / "tune1.ogg", std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), 5000);
  ASSERT_TRUE(rt::writeWav((tmp.path() / "coin.wav").string(), {0.5f, -0.5f}, 44100));
  rt::Mixer m;
  std::string why;
  EXPECT_FALSE(m.loadDirectory(tmp.path().string(), &why));
  EXPECT_NE(why.find("tune1.ogg"), std::string::npos) << why;
  EXPECT_NE(why.find("cut short"), std::string::npos) << why;
  EXPECT_TRUE(m.hasSound("coin"));
  EXPECT_FALSE(m.hasSound("tune1"));
  std::ofstream(tmp.path() / "tune1.ogg", std::ios::trunc).close();
  rt::Mixer fresh;
  EXPECT_FALSE(fresh.loadDirectory(tmp.path().string(), &why));
  EXPECT_NE(why.find("tune1.ogg: empty file"), std::string::npos) << why;
  EXPECT_FALSE(fresh.hasSound("tune1"));
}

TEST(Vorbis, DamageBehindGoodChecksumsPlaysAsSilenceOrSoundNeverAsACrash) {
  // Audio pages hit with bad bytes and sealed again, as a file made to fool the page checks would
  // be: it either fails to open, or plays; never a crash, never a value past the ceiling.
  const Bytes& good = tuneFile();
  const auto pages = pageStarts(good);
  uint32_t seed = 12345;
  auto rnd = [&] { return seed = seed * 1664525u + 1013904223u; };
  int opened = 0;
  for (int round = 0; round < 40; ++round) {
    Bytes bad = good;
    // Pages 0-2 hold the headers on most files; from round 30 on the headers are hit too.
    const size_t first = round < 30 ? 3 : 0;
    for (int hit = 0; hit < 1 + round % 4; ++hit) {
      const size_t page = first + rnd() % (pages.size() - 1 - first);
      const size_t from = pages[page] + 27 + good[pages[page] + 26];
      const size_t to = pages[page + 1];
      if (to <= from) continue;
      for (int k = 0; k < 1 + int(rnd() % 16); ++k) bad[from + rnd() % (to - from)] = uint8_t(rnd());
      resealPage(bad, pages[page]);
    }
    rt::Mixer m;
    m.setMasterVolume(1.0f);
    std::string why;
    if (!m.addSound(compressed("tune", bad), &why)) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    ++opened;
    m.play("tune", true);
    std::vector<float> out(2 * 8192);
    // Round the loop and over its seam.
    for (size_t done = 0; done < m.frames("tune") + 44100; done += 8192) {
      m.mix(out.data(), 8192);
      for (float v : out) ASSERT_TRUE(std::fabs(v) <= rt::Mixer::CEILING) << "round " << round << ": " << v;
    }
  }
  EXPECT_GT(opened, 10);  // most damaged audio still opens, so the decoding path was exercised
}

TEST(Vorbis, TheMixerPlaysTheCompressedTuneSampleForSampleAndLoopsIt) {
  rt::Mixer m;
  m.setMasterVolume(1.0f);
  std::string why;
  ASSERT_TRUE(m.addSound(compressed("tune1", tuneFile()), &why)) << why;
  const std::vector<float>& want = tuneSamples();
  ASSERT_EQ(m.frames("tune1"), want.size());
  m.play("tune1", true);
  // Odd block sizes, as a device asks for them, and once round the seam.
  const size_t total = want.size() + 30000;
  std::vector<float> got;
  std::vector<float> out;
  for (size_t block = 0; got.size() < total; ++block) {
    const int n = int(300 + (block * 7919) % 1700);
    out.assign(2 * size_t(n), 0.0f);
    m.mix(out.data(), n);
    for (int i = 0; i < n; ++i) got.push_back(out[2 * size_t(i)]);
  }
  const size_t n = want.size();
  for (size_t i = 0; i < total; ++i) {
    if (i < size_t(rt::Mixer::FADE))  // it rises from silence at its start, not at the seam
      ASSERT_LE(std::fabs(got[i]), std::fabs(want[i]) * float(i + 1) / rt::Mixer::FADE + 1e-7f) << "frame " << i;
    else if (i >= n && i < n + rt::VorbisStream::SEAM)  // round the seam the start blends in
      ASSERT_NEAR(got[i], want[i - n], 0.05) << "frame " << i;
    else
      ASSERT_EQ(got[i], want[i % n]) << "frame " << i;
  }
}

TEST(Vorbis, StartingTheTuneAgainWhileItPlaysStartsItOver) {
  rt::Mixer m;
  m.setMasterVolume(1.0f);
  std::string why;
  ASSERT_TRUE(m.addSound(compressed("tune1", tuneFile()), &why)) << why;
  m.play("tune1", true);
  std::vector<float> out(2 * 5000);
  m.mix(out.data(), 5000);
  m.play("tune1", true);
  m.mix(out.data(), 2000);
  EXPECT_EQ(m.activeVoices(), 1);
  for (size_t i = rt::Mixer::FADE; i < 2000; ++i) ASSERT_EQ(out[2 * i], tuneSamples()[i]) << i;
  EXPECT_LT(std::fabs(out[0]), 0.01f);  // from silence again
}

TEST(Vorbis, TheTuneIsHeldCompressed) {
  rt::Mixer m;
  std::string why;
  ASSERT_TRUE(m.addSound(compressed("tune1", tuneFile()), &why)) << why;
  const size_t whole = m.frames("tune1") * sizeof(float);
  // The file and its decoders, against the samples it would be as floats.
  EXPECT_LT(m.bytesHeld("tune1"), whole / 5) << m.bytesHeld("tune1") << " bytes held, " << whole << " as floats";
  EXPECT_LT(tuneFile().size(), 1000000u);
}

}  // namespace

/*
 * Checks the WAV reader and writer through files on disk. A small builder lays out the header and
 * samples byte by byte, the fixture stores the result in a temporary directory, and the reader's
 * samples or error text are compared with what is expected. Accepted files here are 16-bit PCM at
 * 44100 Hz with one or two channels, and come back as mono floats. The refused ones break one of
 * those conditions or the file's structure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/Wav.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// WAVE numbers are stored low byte first, whatever the host's order: 44100 is 0xAC44 and becomes
// 44 AC 00 00.
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}

// A hand-built WAVE file, so that each fault can be made on purpose.
std::string wave(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<int16_t>& data,
                 bool withData = true) {
  std::string fmt, body;
  put16(fmt, format);
  put16(fmt, channels);
  put32(fmt, rate);
  put32(fmt, rate * channels * bits / 8);
  put16(fmt, uint16_t(channels * bits / 8));
  put16(fmt, bits);
  body += "WAVEfmt ";
  put32(body, uint32_t(fmt.size()));
  body += fmt;
  if (withData) {
    body += "data";
    // Counts bytes, two per sample whatever the bits argument says, so the chunk itself stays
    // consistent in the 8-bit and 32-bit cases.
    put32(body, uint32_t(data.size() * 2));
    for (int16_t v : data) put16(body, uint16_t(v));
  }
  std::string out = "RIFF";
  put32(out, uint32_t(body.size()));
  return out + body;
}

class WavTest : public ::testing::Test {
 protected:
  testpaths::TempDir tmp;
  fs::path file(const std::string& name, const std::string& bytes) {
    fs::path p = tmp.path() / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test opens the path.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
};

TEST_F(WavTest, ReadsMonoAndFoldsStereoToMono) {
  std::vector<float> s;
  std::string why;
  ASSERT_TRUE(rt::readWav(file("m.wav", wave(1, 1, 44100, 16, {0, 16384, -32768})).string(), s, &why)) << why;
  EXPECT_EQ(s, (std::vector<float>{0.0f, 0.5f, -1.0f}));
  // Two frames of two channels, averaged: (16384 + 0) / 2 / 32768 = 0.25, and two equal sides of
  // -16384 stay -0.5.
  ASSERT_TRUE(rt::readWav(file("s.wav", wave(1, 2, 44100, 16, {16384, 0, -16384, -16384})).string(), s, &why)) << why;
  EXPECT_EQ(s, (std::vector<float>{0.25f, -0.5f}));
}

TEST_F(WavTest, WriteThenReadKeepsTheSamples) {
  const std::vector<float> in = {0.0f, 0.25f, -0.75f, 1.0f, -1.0f, 2.0f /* clamped */};
  fs::path p = tmp.path() / "round.wav";
  ASSERT_TRUE(rt::writeWav(p.string(), in, 44100));
  std::vector<float> out;
  ASSERT_TRUE(rt::readWav(p.string(), out));
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], std::min(in[i], 1.0f), 1.0 / 32767) << i;
}

TEST_F(WavTest, OtherFilesAreErrorsNamingTheFileAndTheFault) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  std::string truncated = wave(1, 1, 44100, 16, {1, 2, 3, 4});
  // Drops the last two samples while the data chunk still declares 8 bytes, so the declared size
  // runs past the 4 that remain.
  truncated.resize(truncated.size() - 4);
  const Case cases[] = {
      {"text.wav", "this is not a sound", "RIFF"},
      {"eight.wav", wave(1, 1, 44100, 8, {0}), "8-bit"},
      {"float.wav", wave(3, 1, 44100, 32, {0, 0}), "PCM"},
      {"rate.wav", wave(1, 1, 48000, 16, {0}), "48000"},
      {"surround.wav", wave(1, 6, 44100, 16, {0, 0, 0, 0, 0, 0}), "6 channels"},
      {"nodata.wav", wave(1, 1, 44100, 16, {}, false), "no sample data"},
      {"short.wav", truncated, "past the end"},
  };
  for (const Case& c : cases) {
    std::vector<float> s;
    std::string why;
    EXPECT_FALSE(rt::readWav(file(c.name, c.bytes).string(), s, &why)) << c.name;
    EXPECT_NE(why.find(c.name), std::string::npos) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
  }
  std::vector<float> s;
  std::string why;
  EXPECT_FALSE(rt::readWav((tmp.path() / "absent.wav").string(), s, &why));
  EXPECT_NE(why.find("absent.wav"), std::string::npos) << why;
}

}  // namespace

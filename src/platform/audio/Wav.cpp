#include "platform/audio/Wav.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace rt {

namespace {

uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}

}  // namespace

bool readWav(const std::string& path, std::vector<float>& samples, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot read the file";
    return false;
  }
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  if (!parseWav(b, samples, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

bool parseWav(const std::vector<uint8_t>& b, std::vector<float>& samples, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a RIFF WAVE file");
  bool haveFmt = false;
  int channels = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint8_t* h = b.data() + pos;
    const size_t len = u32(h + 4);
    const size_t body = pos + 8;
    if (len > b.size() - body) return fail("a chunk runs past the end of the file");
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (len < 16) return fail("the format chunk is too short");
      const uint8_t* f = b.data() + body;
      const uint16_t format = u16(f), bits = u16(f + 14);
      channels = u16(f + 2);
      const uint32_t rate = u32(f + 4);
      if (format != 1) return fail("not PCM (format " + std::to_string(format) + ")");
      if (bits != 16) return fail(std::to_string(bits) + "-bit samples, only 16-bit is read");
      if (channels != 1 && channels != 2) return fail(std::to_string(channels) + " channels, only mono or stereo");
      if (rate != 44100) return fail(std::to_string(rate) + " Hz, only 44100 Hz");
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (!haveFmt) return fail("sample data before the format chunk");
      const size_t frames = len / (2 * size_t(channels));
      samples.assign(frames, 0.0f);
      const uint8_t* d = b.data() + body;
      for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += float(int16_t(u16(d + 2 * (i * channels + c)))) / 32768.0f;
        samples[i] = sum / float(channels);
      }
      return true;
    }
    pos = body + len + (len & 1);  // chunks are padded to even sizes
  }
  return fail(haveFmt ? "no sample data" : "no format chunk");
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int rate, std::string* error) {
  std::string s;
  const uint32_t dataLen = uint32_t(samples.size() * 2);
  s.reserve(44 + dataLen);
  s += "RIFF";
  put32(s, 36 + dataLen);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, 1);
  put32(s, uint32_t(rate));
  put32(s, uint32_t(rate) * 2);
  put16(s, 2);
  put16(s, 16);
  s += "data";
  put32(s, dataLen);
  for (float v : samples) {
    float c = std::isnan(v) ? 0.0f : (v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v));
    put16(s, uint16_t(int16_t(std::lround(c * 32767.0f))));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(s.data(), std::streamsize(s.size()))) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace rt

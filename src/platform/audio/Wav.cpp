/*
 * Reads 16-bit PCM WAV files at 44.1 kHz into mono float samples and writes float samples back as
 * 16-bit PCM. On the way in, a file is loaded whole under a size cap and its chunks are then
 * walked in memory, so the parser also works on bytes from elsewhere. On the way out, a file is
 * written in one go from a vector, or piece by piece by a writer that starts with a header of
 * length zero and goes back to fill in the real lengths. Both ways out share the same header
 * builder and sample conversion. The writer must be opened before it is written to, and closing it
 * puts the final lengths in place.
 */
#include "platform/audio/Wav.h"

#include "platform/Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace rt {

namespace {

uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void put32(std::string& s, uint32_t v) {
  // Lowest byte first, as RIFF wants, whatever the machine's own order.
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}

// Always 44 bytes, so it can later be written over in place. The RIFF length leaves out its own
// first 8 bytes, hence 36 + dataLen. For stereo at 44100 Hz the byte rate is 176400 and a frame is
// 4 bytes.
std::string header(int channels, int rate, uint32_t dataLen) {
  std::string s;
  s += "RIFF";
  put32(s, 36 + dataLen);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, uint16_t(channels));
  put32(s, uint32_t(rate));
  put32(s, uint32_t(rate) * 2 * uint32_t(channels));
  put16(s, uint16_t(2 * channels));
  put16(s, 16);
  s += "data";
  put32(s, dataLen);
  return s;
}

int16_t pcm16(float v) {
  // NaN becomes silence and values outside -1 to 1 are clamped, since a number too large for
  // int16_t would not survive the cast. Full scale is 32767 either way.
  const float c = std::isnan(v) ? 0.0f : (v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v));
  return int16_t(std::lround(c * 32767.0f));
}

}  // namespace

bool readSoundFile(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  Host::AssetFault fault = Host::AssetFault::None;
  auto in = host().openAsset(path, nullptr, &fault);
  if (!in) return fail(fault == Host::AssetFault::Unreadable ? "cannot read the file" : "not a file");
  out.clear();
  // No more than the cap and one byte is read, whatever the file says its size is.
  switch (readAllOf(*in, out, kMaxSoundBytes)) {
    case Host::ReadResult::Ok: return true;
    case Host::ReadResult::TooLarge:
      // Gives the memory back too, where clear() would keep what was read so far.
      out = {};
      return fail("more than " + std::to_string(kMaxSoundBytes >> 20) + " MB");
    default:
      out = {};
      return fail("cannot read the file");
  }
}

// parseWav knows no file name, so its reason gets the path here; readSoundFile has already put it
// in its own.
bool readWav(const std::string& path, std::vector<float>& samples, std::string* error) {
  std::vector<uint8_t> b;
  if (!readSoundFile(path, b, error)) return false;
  std::string why;
  if (!parseWav(b, samples, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

// `samples` is left alone until a data chunk is reached; anything after that chunk is not looked
// at.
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
    // Compared by subtraction: the loop condition guarantees body is within the file, so this
    // cannot wrap, and the body may be read afterwards.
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
      // Without a format chunk channels is still 0, and the division below needs it to be 1 or 2.
      if (!haveFmt) return fail("sample data before the format chunk");
      // Rounds down, so a last incomplete frame is left out: 10 bytes of stereo give 2 frames.
      const size_t frames = len / (2 * size_t(channels));
      samples.assign(frames, 0.0f);
      const uint8_t* d = b.data() + body;
      for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        // The cast to int16_t brings back the sign: 0x8000 becomes -1.0. Stereo is averaged, which
        // keeps the result in the same range.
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
  const uint32_t dataLen = uint32_t(samples.size() * 2);
  std::string s = header(1, rate, dataLen);
  s.reserve(44 + dataLen);
  for (float v : samples) put16(s, uint16_t(pcm16(v)));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(s.data(), std::streamsize(s.size()))) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

WavWriter::~WavWriter() { close(nullptr); }

bool WavWriter::open(const std::string& path, int channels, int rate, std::string* error) {
  // A writer can be used again: a file still open is finished first, before path_ and the counts
  // change.
  close(nullptr);
  path_ = path;
  channels_ = channels;
  rate_ = rate;
  frames_ = sinceHeader_ = 0;
  file_ = std::fopen(path.c_str(), "wb");
  const std::string h = header(channels, rate, 0);
  if (!file_ || std::fwrite(h.data(), 1, h.size(), file_) != h.size()) {
    if (error) *error = "cannot write " + path;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

// Writes over the header in place, then returns to where the samples stopped so that the next
// write appends.
bool WavWriter::updateHeader() {
  // A RIFF file cannot say more than 4 GB: past that the lengths stay at their largest.
  const uint64_t len = std::min<uint64_t>(frames_ * 2 * uint64_t(channels_), 0xFFFFFFFFull - 36);
  const std::string h = header(channels_, rate_, uint32_t(len));
  const long end = std::ftell(file_);
  return end >= 0 && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), file_) == h.size() &&
         std::fseek(file_, end, SEEK_SET) == 0;
}

bool WavWriter::write(const float* samples, size_t frames, std::string* error) {
  if (!file_) {
    if (error) *error = "no file open";
    return false;
  }
  // Samples are interleaved, so `samples` must hold frames times channels values.
  const size_t n = frames * size_t(channels_);
  bytes_.clear();  // little-endian on disk, whatever the machine
  for (size_t i = 0; i < n; ++i) put16(bytes_, uint16_t(pcm16(samples[i])));
  frames_ += frames;
  sinceHeader_ += frames;
  bool ok = std::fwrite(bytes_.data(), 1, bytes_.size(), file_) == bytes_.size();
  // Refreshes the lengths after ten seconds of sound, 441000 frames at 44100 Hz, so that a file
  // which is not closed properly still names most of what it holds.
  if (ok && sinceHeader_ >= uint64_t(rate_) * 10) {
    sinceHeader_ = 0;
    ok = updateHeader();
  }
  if (!ok && error) *error = "cannot write " + path_;
  return ok;
}

bool WavWriter::close(std::string* error) {
  // Having no file is no error, so open() and the destructor can call this at any time.
  if (!file_) return true;
  // Closed whether or not the header could be written.
  const bool header = updateHeader();
  // fclose writes out what is still buffered, so its failure counts as a failed write.
  const bool closed = std::fclose(file_) == 0;
  const bool ok = header && closed;
  file_ = nullptr;
  if (!ok && error) *error = "cannot write " + path_;
  return ok;
}

}  // namespace rt

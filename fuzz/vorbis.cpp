// Ogg Vorbis in: refused with a reason, or opened and played to its end. Every input goes in twice:
// as it is (the page checks see the damage), and with every page it holds sealed again, so that
// damaged headers and lengths that lie reach the Vorbis header checks and the decoder itself.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "MemoryHost.h"
#include "platform/audio/Vorbis.h"

namespace {

// Gives every page that the lacing can find its checksum again; stops at the first that is cut.
std::vector<uint8_t> resealed(std::vector<uint8_t> b) {
  for (size_t pos = 0; pos + 27 <= b.size();) {
    if (std::memcmp(&b[pos], "OggS", 4) != 0) break;
    const size_t segments = b[pos + 26];
    if (pos + 27 + segments > b.size()) break;
    size_t len = 27 + segments;
    for (size_t i = 0; i < segments; ++i) len += b[pos + 27 + i];
    if (pos + len > b.size()) break;
    std::memset(&b[pos + 22], 0, 4);
    uint32_t crc = 0;
    for (size_t i = 0; i < len; ++i) {
      crc ^= uint32_t(b[pos + i]) << 24;
      for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int k = 0; k < 4; ++k) b[pos + 22 + size_t(k)] = uint8_t(crc >> (8 * k));
    pos += len;
  }
  return b;
}

void play(const std::vector<uint8_t>& bytes) {
  rt::VorbisStream s;
  std::string why;
  if (!s.open(bytes.data(), bytes.size(), &why)) {
    FUZZ_CHECK(!why.empty());
    return;
  }
  FUZZ_CHECK(s.frames() > 0);
  float buf[1024];
  size_t total = 0;
  for (int k; (k = s.read(buf, 1024)) > 0;) {
    total += size_t(k);
    for (int i = 0; i < k; ++i) FUZZ_CHECK(std::isfinite(buf[i]) && std::fabs(buf[i]) <= 4.0f);
  }
  FUZZ_CHECK(total <= s.frames());
  // Round again, over the seam, as a looping tune does.
  if (!s.failed()) s.rewind(true);
  for (int k, n = 0; n < 4 && (k = s.read(buf, 1024)) > 0; ++n) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  play(bytes);
  play(resealed(bytes));
  return 0;
}

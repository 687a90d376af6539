#pragma once
// Helpers for hand-damaged Ogg files: the encoder's file is well formed, so its pages can be found
// by their lacing, and a page changed on purpose can be given its checksum again.
#include <cstdint>
#include <cstring>
#include <vector>

namespace testogg {

using Bytes = std::vector<uint8_t>;

// Where each Ogg page starts.
inline std::vector<size_t> pageStarts(const Bytes& b) {
  std::vector<size_t> at;
  for (size_t pos = 0; pos + 27 <= b.size();) {
    at.push_back(pos);
    size_t body = 0;
    for (size_t i = 0; i < b[pos + 26]; ++i) body += b[pos + 27 + i];
    pos += 27 + b[pos + 26] + body;
  }
  return at;
}

// Writes a page's checksum again, so a damaged body reaches the decoder itself.
inline void resealPage(Bytes& b, size_t pos) {
  size_t body = 0;
  for (size_t i = 0; i < b[pos + 26]; ++i) body += b[pos + 27 + i];
  const size_t len = 27 + b[pos + 26] + body;
  std::memset(&b[pos + 22], 0, 4);
  uint32_t crc = 0;
  for (size_t i = 0; i < len; ++i) {
    crc ^= uint32_t(b[pos + i]) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  for (int k = 0; k < 4; ++k) b[pos + 22 + k] = uint8_t(crc >> (8 * k));
}

inline void put32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
}
inline uint32_t get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Where the comment header's count of comments lies (it opens the second page).
inline size_t commentCountAt(const Bytes& b) {
  const auto pages = pageStarts(b);
  const size_t comment = pages[1] + 27 + b[pages[1] + 26];
  const size_t vendorLen = comment + 7;
  return vendorLen + 4 + get32(b, vendorLen);
}

// The tune's comment header made to lie: 65536 comments, the first 0xFFFFFFF0 bytes long, every
// page sealed again.
inline Bytes lyingComments(Bytes b) {
  const size_t count = commentCountAt(b);
  put32(b, count, 65536);
  put32(b, count + 4, 0xFFFFFFF0u);
  for (size_t p : pageStarts(b)) resealPage(b, p);
  return b;
}

}  // namespace testogg

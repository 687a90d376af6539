#pragma once
// Checks of a picture from outside made before any decoder sees it, the same on every host.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

// Whether a JPEG's data runs to its end: an end-of-image marker (FF D9) after the start of its
// last scan (FF DA). A cut file has none there (an embedded thumbnail's end comes before the main
// picture's scans), and marker bytes cannot occur inside coded data, where every FF is followed
// by 00 or a restart marker.
inline bool jpegIsWhole(const std::vector<uint8_t>& b) {
  size_t lastScan = 0, lastEnd = 0;
  for (size_t i = 0; i + 1 < b.size(); ++i) {
    if (b[i] != 0xFF) continue;
    if (b[i + 1] == 0xDA) lastScan = i + 1;
    else if (b[i + 1] == 0xD9) lastEnd = i + 1;
  }
  return lastScan && lastEnd > lastScan;
}

}  // namespace rt

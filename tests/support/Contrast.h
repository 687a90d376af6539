#pragma once
// The contrast of two colours (0xAARRGGBB, alpha ignored) as the readability rule measures it:
// relative luminance of sRGB, (lighter + 0.05) / (darker + 0.05).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace contrast {

inline double channel(uint32_t c, int shift) {
  const double v = double((c >> shift) & 255) / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
inline double luminance(uint32_t c) { return 0.2126 * channel(c, 16) + 0.7152 * channel(c, 8) + 0.0722 * channel(c, 0); }
inline double ratio(uint32_t a, uint32_t b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace contrast

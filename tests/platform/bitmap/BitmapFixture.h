#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"

namespace bitmaptest {

// A bitmap whose device pixels are the given premultiplied words, row by row.
inline rt::BitmapData raw(int w, int h, const std::vector<uint32_t>& px, bool transparent = true, int density = 1) {
  rt::BitmapData b(w, h, transparent, 0, density);
  EXPECT_EQ(size_t(b.pixelWidth() * b.pixelHeight()), px.size());
  for (size_t i = 0; i < px.size() && i < size_t(b.pixelWidth() * b.pixelHeight()); ++i) b.pixels()[i] = px[i];
  return b;
}

// Every device pixel, premultiplied, row by row.
inline std::vector<uint32_t> dump(const rt::BitmapData& b) {
  return std::vector<uint32_t>(b.pixels(), b.pixels() + size_t(b.pixelWidth()) * size_t(b.pixelHeight()));
}

inline std::string hex(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%08X", v);
  return s;
}

// Pixels as hex rows, so a failing comparison shows the picture.
inline std::string picture(const std::vector<uint32_t>& px, int w) {
  std::string s;
  for (size_t i = 0; i < px.size(); ++i) s += hex(px[i]) + ((i + 1) % size_t(w) == 0 ? "\n" : " ");
  return s;
}

#define EXPECT_PIXELS(bmp, ...)                                                                     \
  EXPECT_EQ(::bitmaptest::picture(::bitmaptest::dump(bmp), (bmp).pixelWidth()),                     \
            ::bitmaptest::picture(std::vector<uint32_t>(__VA_ARGS__), (bmp).pixelWidth()))

}  // namespace bitmaptest

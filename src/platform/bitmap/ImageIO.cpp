// The game's own PNGs in and out of BitmapData (the screenshots it writes, PNGs it reads back).
// The only place the stb implementations are compiled. Pictures from outside go through
// PictureDecode.cpp instead.
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/bitmap/BitmapData.h"
#include "platform/Host.h"
#include "platform/bitmap/Pixel.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#ifdef __EMSCRIPTEN__
// The page has no libjpeg: its house-ad pictures go through stb (PictureDecodeWeb.cpp).
#define STBI_ONLY_JPEG
#endif
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rt {

namespace {

// Larger pictures than this are refused before any pixel is decoded.
constexpr int kMaxSide = 8192;

// Returns nothing, so callers pair it with the comma operator to report and return nullptr or
// false in one statement. A null error pointer drops the message.
void fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}

std::shared_ptr<BitmapData> decode(const uint8_t* bytes, size_t size, int density, std::string* error) {
  if (size == 0) return fail(error, "no image data"), nullptr;
  if (size > size_t(INT32_MAX)) return fail(error, "image data too large"), nullptr;
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes, int(size), &w, &h, &comp))
    return fail(error, std::string("not a PNG image (") + stbi_failure_reason() + ")"), nullptr;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return fail(error, "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large (at most " +
                           std::to_string(kMaxSide) + " a side)"),
           nullptr;
  unsigned char* rgba = stbi_load_from_memory(bytes, int(size), &w, &h, &comp, 4);
  if (!rgba) return fail(error, std::string("image does not decode (") + stbi_failure_reason() + ")"), nullptr;
  auto bmp = BitmapData::fromRgba(rgba, w, h, density);
  stbi_image_free(rgba);
  return bmp;
}

void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

std::shared_ptr<BitmapData> BitmapData::fromRgba(const uint8_t* rgba, int w, int h, int density) {
  // Logical size rounds up, so a page of odd pixel size keeps every pixel addressable; the
  // device size is the picture's own.
  auto bmp = std::make_shared<BitmapData>(0, 0, true, 0, density);
  bmp->width_ = (w + bmp->density_ - 1) / bmp->density_;
  bmp->height_ = (h + bmp->density_ - 1) / bmp->density_;
  bmp->pw_ = w;
  bmp->ph_ = h;
  bmp->px_.resize(size_t(w) * size_t(h));
  for (size_t i = 0, n = bmp->px_.size(); i < n; ++i) {
    const uint8_t* p = rgba + i * 4;
    bmp->px_[i] = px::stored(px::premultiply(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]));
  }
  // A picture may have ink anywhere.
  bmp->ink_ = {0, 0, w, h};
  return bmp;
}

bool BitmapData::savePng(const std::string& path, std::string* error) const {
  if (pw_ == 0 || ph_ == 0) return fail(error, "cannot write an empty image to " + path), false;
  std::vector<unsigned char> rgba(size_t(pw_) * size_t(ph_) * 4);
  for (size_t i = 0, n = px_.size(); i < n; ++i) {
    const uint32_t k = px::argbOf(px_[i]);
    uint32_t s = transparent_ ? px::unpremultiply(k) : (k | 0xFF000000u);
    rgba[i * 4 + 0] = uint8_t(s >> 16);
    rgba[i * 4 + 1] = uint8_t(s >> 8);
    rgba[i * 4 + 2] = uint8_t(s);
    rgba[i * 4 + 3] = uint8_t(s >> 24);
  }
  std::string png;
  if (!stbi_write_png_to_func(appendBytes, &png, pw_, ph_, 4, rgba.data(), pw_ * 4))
    return fail(error, "cannot encode the picture for " + path), false;
  // Written whole or not at all; whatever the path named is left as it was when it fails.
  return host().writeOutputFile(path, png, error);
}

std::shared_ptr<BitmapData> BitmapData::loadPng(const std::string& path, int density, std::string* error) {
  auto in = host().openAsset(path, nullptr);
  if (!in) return fail(error, "cannot open " + path), nullptr;
  std::vector<uint8_t> bytes;
  if (readAllOf(*in, bytes) != Host::ReadResult::Ok) return fail(error, "cannot read " + path), nullptr;
  std::string why;
  auto bmp = decode(bytes.data(), bytes.size(), std::max(density, 1), &why);
  if (!bmp) fail(error, path + ": " + why);
  return bmp;
}

}  // namespace rt

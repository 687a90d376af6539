// The page's build has no libpng or libjpeg-turbo (nothing native reaches the wasm link): its
// house-ad pictures go through stb, inside the page's sandbox, with the same byte and size
// limits checked before any pixel is decoded. The desktop uses PictureDecode.cpp.
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"

#define STBI_NO_STDIO
#include <stb_image.h>

namespace rt {

namespace {

void fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}

}  // namespace

std::shared_ptr<BitmapData> BitmapData::decodeImage(const std::vector<uint8_t>& bytes, const PictureLimits& limits,
                                                    std::string* error) {
  if (bytes.empty()) return fail(error, "no picture data"), nullptr;
  if (bytes.size() > limits.maxBytes || bytes.size() > size_t(INT32_MAX))
    return fail(error, "picture of " + std::to_string(bytes.size()) + " bytes is too large (at most " +
                           std::to_string(limits.maxBytes) + ")"),
           nullptr;
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp))
    return fail(error, "not a PNG or JPEG picture"), nullptr;
  if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide)
    return fail(error, "picture of " + std::to_string(w) + " x " + std::to_string(h) +
                           " pixels is too large (at most " + std::to_string(limits.maxSide) + " a side)"),
           nullptr;
  unsigned char* rgba = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp, 4);
  if (!rgba) return fail(error, "picture does not decode"), nullptr;
  auto bmp = BitmapData::fromRgba(rgba, w, h);
  stbi_image_free(rgba);
  return bmp;
}

std::shared_ptr<BitmapData> BitmapData::decodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
  return decodeImage(bytes, PictureLimits{}, error);
}

}  // namespace rt

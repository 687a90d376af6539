// The page's build has no libspng or libjpeg-turbo (nothing native reaches the wasm link). Its
// house-ad pictures go to the browser's own decoder (decodePictureAsync, below); decodeImage, the
// same picture at once, goes through stb inside the page's sandbox, with the same byte and size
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

// Off the game thread in the page: the bytes go to the browser's own decoder (the page's
// decodePicture: createImageBitmap), which answers later through drubble_picture_done. What can
// be checked without decoding is checked here first, as on the desktop.
#include <emscripten.h>

#include <map>

#include "platform/bitmap/PictureCheck.h"
#include "platform/bitmap/PictureDecodeAsync.h"

EM_JS(void, drubble_js_decode_picture, (int id, const uint8_t* bytes, int len, int maxSide), {
  drubblePage.decodePicture(id, bytes, len, maxSide);
});

namespace rt {

namespace {

struct Done {
  PictureReady ready;
  std::shared_ptr<BitmapData> picture;
  std::string error;
};

std::map<int, PictureReady>& asked() {
  static std::map<int, PictureReady> m;
  return m;
}
std::vector<Done>& answered() {
  static std::vector<Done> v;
  return v;
}
int lastAsked = 0;

}  // namespace

void decodePictureAsync(std::vector<uint8_t> bytes, const PictureLimits& limits, PictureReady ready) {
  std::string why;
  int w = 0, h = 0, comp = 0;
  if (bytes.empty()) why = "no picture data";
  else if (bytes.size() > limits.maxBytes || bytes.size() > size_t(INT32_MAX))
    why = "picture of " + std::to_string(bytes.size()) + " bytes is too large (at most " + std::to_string(limits.maxBytes) + ")";
  else if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp)) why = "not a PNG or JPEG picture";
  else if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide)
    why = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large (at most " +
          std::to_string(limits.maxSide) + " a side)";
  else if (bytes[0] == 0xFF && !jpegIsWhole(bytes)) why = "JPEG picture is cut short (no end after its last scan)";
  if (!why.empty()) {
    answered().push_back({std::move(ready), nullptr, why});
    return;
  }
  const int id = ++lastAsked;
  asked().emplace(id, std::move(ready));
  drubble_js_decode_picture(id, bytes.data(), int(bytes.size()), limits.maxSide);
}

void deliverDecodedPictures() {
  if (answered().empty()) return;
  std::vector<Done> done;
  done.swap(answered());
  for (Done& d : done)
    if (d.ready) d.ready(std::move(d.picture), d.error);
}

// The browser answers between the page's turns; nothing can wait for it here.
bool waitPicturesDecoded(long) { return asked().empty(); }

}  // namespace rt

extern "C" EMSCRIPTEN_KEEPALIVE void drubble_picture_done(int id, const uint8_t* rgba, int w, int h, const char* error) {
  auto it = rt::asked().find(id);
  if (it == rt::asked().end()) return;  // answered once only
  rt::Done d{std::move(it->second), nullptr, error ? error : ""};
  rt::asked().erase(it);
  if (rgba && w > 0 && h > 0) d.picture = rt::BitmapData::fromRgba(rgba, w, h);
  else if (d.error.empty()) d.error = "picture does not decode";
  rt::answered().push_back(std::move(d));
}

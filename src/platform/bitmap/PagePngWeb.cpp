// The page build has no libspng: its atlas pages go through the game's own PNG reader. They are
// the art compiler's files, packed with the page, never pictures from outside.
#include "platform/bitmap/PagePng.h"

#include "platform/Host.h"

#include <vector>

#include <stb_image.h>

namespace rt {

// Reads atlas pages through stb in steps that build on each other. The size check parses just the
// file's head, the page decode runs that check and then opens the file afresh, and the alpha
// decode boils the finished bitmap down to one byte a pixel. Outputs are set only on success.
bool readPngSize(const std::string& path, int* width, int* height, std::string* error) {
  auto in = host().openAsset(path, nullptr);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  // The 8-byte PNG signature and the 25-byte IHDR chunk, which holds the size.
  unsigned char head[33] = {};
  size_t got = 0;
  // A read may return less than asked; an early end or an error leaves got short, refused below.
  while (got < sizeof head) {
    const long n = in->read(head + got, sizeof head - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  int w = 0, h = 0, comp = 0;
  // stb is built with JPEG too here, so the signature bytes are checked as well.
  if (got < sizeof head || !stbi_info_from_memory(head, int(sizeof head), &w, &h, &comp) ||
      head[0] != 0x89 || head[1] != 'P') {
    if (error) *error = path + ": not a PNG image";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxPageSide || h > kMaxPageSide) {
    if (error) *error = path + ": a page larger than " + std::to_string(kMaxPageSide) + " pixels a side";
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

std::shared_ptr<BitmapData> decodePagePng(const std::string& path, int density, std::string* error) {
  int w = 0, h = 0;
  if (!readPngSize(path, &w, &h, error)) return nullptr;
  return BitmapData::loadPng(path, density, error);
}

bool decodePageAlphaPng(const std::string& path, int w, int h, std::vector<uint8_t>* alpha, std::string* error) {
  auto bmp = decodePagePng(path, 1, error);
  if (!bmp) return false;
  if (bmp->pixelWidth() != w || bmp->pixelHeight() != h) {
    if (error) *error = path + ": not the size the library gives";
    return false;
  }
  std::vector<uint8_t> out(size_t(w) * size_t(h));
  const uint32_t* px = bmp->pixels();
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t a = px[i] >> 24;
    // Premultiplied white has four equal bytes: alpha 0x80 gives 0x80808080. Clear pixels are 0
    // and pass.
    if (px[i] != a * 0x01010101u) {
      if (error) *error = path + ": not white";
      return false;
    }
    out[i] = uint8_t(a);
  }
  *alpha = std::move(out);
  return true;
}

}  // namespace rt

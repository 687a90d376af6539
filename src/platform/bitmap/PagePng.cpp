#include "platform/bitmap/PagePng.h"

#include <vector>

#include <spng.h>

#include "platform/Host.h"
#include "platform/bitmap/Pixel.h"

namespace rt {

namespace {

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// An asset the host opened and a decoder reading it, both closed on every way out.
struct Reader {
  std::unique_ptr<AssetStream> file;
  spng_ctx* ctx = nullptr;
  ~Reader() {
    if (ctx) spng_ctx_free(ctx);
  }
};

// spng asks for exactly `length` bytes each time: a short read is the end of the file.
int readExactly(spng_ctx*, void* user, void* dst, size_t length) {
  auto* file = static_cast<AssetStream*>(user);
  auto* at = static_cast<uint8_t*>(dst);
  while (length > 0) {
    const long n = file->read(at, length);
    if (n < 0) return SPNG_IO_ERROR;
    if (n == 0) return SPNG_IO_EOF;
    at += n;
    length -= size_t(n);
  }
  return 0;
}

bool open(Reader& r, const std::string& path, spng_ihdr* ihdr, std::string* error) {
  std::string why;
  r.file = host().openAsset(path, &why);
  if (!r.file) return fail(error, "cannot open " + path + ": " + why);
  r.ctx = spng_ctx_new(0);
  if (!r.ctx) return fail(error, "out of memory");
  spng_set_image_limits(r.ctx, kMaxPageSide, kMaxPageSide);
  // Our pages hold no large ancillary chunks; a file that does is not one of them.
  spng_set_chunk_limits(r.ctx, 1u << 26, 1u << 26);
  int e = spng_set_png_stream(r.ctx, readExactly, r.file.get());
  if (!e) e = spng_get_ihdr(r.ctx, ihdr);
  if (e == SPNG_EWIDTH || e == SPNG_EHEIGHT || e == SPNG_EUSER_WIDTH || e == SPNG_EUSER_HEIGHT)
    return fail(error, path + ": more than " + std::to_string(kMaxPageSide) + " pixels a side");
  if (e) return fail(error, path + ": not a PNG image (" + spng_strerror(e) + ")");
  if (ihdr->width == 0 || ihdr->height == 0) return fail(error, path + ": an empty image");
  return true;
}

// Straight RGBA bytes, as decoded, into premultiplied pixels (px::stored) in the same place.
void premultiplyRow(uint32_t* row, size_t n) {
  auto* bytes = reinterpret_cast<const uint8_t*>(row);
  for (size_t x = 0; x < n; ++x) {
    const uint8_t* p = bytes + x * 4;
    const uint32_t a = p[3];
    // Read all four bytes before the word over them is written.
    const uint32_t straight = a << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    row[x] = a == 0 ? 0u : px::stored(px::premultiply(straight));
  }
}

}  // namespace

bool readPngSize(const std::string& path, int* width, int* height, std::string* error) {
  Reader r;
  spng_ihdr ihdr{};
  if (!open(r, path, &ihdr, error)) return false;
  *width = int(ihdr.width);
  *height = int(ihdr.height);
  return true;
}

std::shared_ptr<BitmapData> decodePagePng(const std::string& path, int density, std::string* error) {
  Reader r;
  spng_ihdr ihdr{};
  if (!open(r, path, &ihdr, error)) return nullptr;
  const size_t w = ihdr.width, h = ihdr.height, rowBytes = w * 4;
  auto bmp = BitmapData::ofPixelSize(int(w), int(h), density);
  uint32_t* px = bmp->pixels();
  auto damaged = [&](int e) {
    fail(error, path + ": damaged PNG (" + spng_strerror(e) + ")");
    return nullptr;
  };
  if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
    // Interlaced rows arrive pass by pass: decode the whole picture, then premultiply it.
    if (int e = spng_decode_image(r.ctx, px, rowBytes * h, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) return damaged(e);
    premultiplyRow(px, w * h);
    return bmp;
  }
  // Row by row: each row is premultiplied while it is still in the cache.
  if (int e = spng_decode_image(r.ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
    return damaged(e);
  for (size_t y = 0; y < h; ++y) {
    uint32_t* row = px + y * w;
    int e = spng_decode_row(r.ctx, row, rowBytes);
    if (e != 0 && !(e == SPNG_EOI && y + 1 == h)) return damaged(e);
    premultiplyRow(row, w);
  }
  return bmp;
}

bool decodePageAlphaPng(const std::string& path, int w, int h, std::vector<uint8_t>* alpha, std::string* error) {
  Reader r;
  spng_ihdr ihdr{};
  if (!open(r, path, &ihdr, error)) return false;
  if (int(ihdr.width) != w || int(ihdr.height) != h) return fail(error, path + ": not the size the library gives");
  if (ihdr.interlace_method != SPNG_INTERLACE_NONE) return fail(error, path + ": interlaced");
  if (int e = spng_decode_image(r.ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
    return fail(error, path + ": damaged PNG (" + spng_strerror(e) + ")");
  std::vector<uint8_t> out(size_t(w) * size_t(h));
  std::vector<uint8_t> row(size_t(w) * 4);
  for (size_t y = 0; y < size_t(h); ++y) {
    int e = spng_decode_row(r.ctx, row.data(), row.size());
    if (e != 0 && !(e == SPNG_EOI && y + 1 == size_t(h))) return fail(error, path + ": damaged PNG (" + spng_strerror(e) + ")");
    uint8_t* a = out.data() + y * size_t(w);
    for (size_t x = 0; x < size_t(w); ++x) {
      const uint8_t* p = row.data() + x * 4;
      // Premultiplied, a clear pixel is 0 whatever its colour; any other must be white.
      if (p[3] != 0 && (p[0] != 255 || p[1] != 255 || p[2] != 255)) return fail(error, path + ": not white");
      a[x] = p[3];
    }
  }
  *alpha = std::move(out);
  return true;
}

}  // namespace rt

// Pictures that come from outside the game (house ads) are decoded by libspng and libjpeg-turbo,
// decoders made for hostile input; the byte and size limits are checked before any pixel is
// decoded. The game's own compiled art pages keep their own reader (BitmapData::loadPng).
#include <spng.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/PictureCheck.h"

namespace rt {

namespace {

// A progressive JPEG may hold any number of scans, each a pass over the whole picture; real
// pictures need a dozen at most.
constexpr int kMaxJpegScans = 100;
// Corrupt data is decoded with a warning per fault; past this many it is not a picture.
constexpr int kMaxJpegWarnings = 100;
// Working memory the JPEG decoder may ask for beyond the picture itself.
constexpr long kMaxJpegWorkingBytes = 64L << 20;

void fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}

std::string tooLarge(long long w, long long h, int maxSide) {
  return "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large (at most " +
         std::to_string(maxSide) + " a side)";
}

bool isPng(const std::vector<uint8_t>& b) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}
bool isJpeg(const std::vector<uint8_t>& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// Row by row, and no further than the picture's last row: whatever the stream holds past it (a
// gigabyte of zeros behind a small picture) is never inflated.
std::shared_ptr<BitmapData> decodePng(const std::vector<uint8_t>& bytes, const PictureLimits& limits,
                                      std::string* error) {
  struct Ctx {
    spng_ctx* c = spng_ctx_new(0);
    ~Ctx() {
      if (c) spng_ctx_free(c);
    }
  } ctx;
  if (!ctx.c) return fail(error, "out of memory"), nullptr;
  spng_set_image_limits(ctx.c, uint32_t(limits.maxSide), uint32_t(limits.maxSide));
  spng_set_chunk_limits(ctx.c, uint32_t(limits.maxBytes), uint32_t(limits.maxBytes));
  spng_ihdr ihdr{};
  int e = spng_set_png_buffer(ctx.c, bytes.data(), bytes.size());
  if (!e) e = spng_get_ihdr(ctx.c, &ihdr);
  if (e == SPNG_EUSER_WIDTH || e == SPNG_EUSER_HEIGHT || e == SPNG_EWIDTH || e == SPNG_EHEIGHT ||
      (!e && (ihdr.width == 0 || ihdr.height == 0)))
    return fail(error, "PNG picture " + tooLarge(ihdr.width, ihdr.height, limits.maxSide)), nullptr;
  if (e) return fail(error, std::string("not a readable PNG picture (") + spng_strerror(e) + ")"), nullptr;
  const size_t w = ihdr.width, h = ihdr.height;
  std::vector<uint8_t> rgba(w * h * 4);
  // One row (interlaced: one pass's row) at a time; the last one ends it.
  e = spng_decode_image(ctx.c, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
  if (e) return fail(error, std::string("PNG picture does not decode (") + spng_strerror(e) + ")"), nullptr;
  for (;;) {
    spng_row_info row{};
    e = spng_get_row_info(ctx.c, &row);
    if (e) break;
    // Interlaced, each pass's row lands on its pixels of the picture's row; the others stay.
    e = spng_decode_row(ctx.c, rgba.data() + size_t(row.row_num) * w * 4, w * 4);
    if (e) break;
  }
  if (e != SPNG_EOI) return fail(error, std::string("PNG picture does not decode (") + spng_strerror(e) + ")"), nullptr;
  return BitmapData::fromRgba(rgba.data(), int(w), int(h));
}

struct JpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int warnings;
};

struct JpegProgress {
  jpeg_progress_mgr pub;
  j_decompress_ptr cinfo;
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  if (e->message[0] == 0) (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

void jpegMessage(j_common_ptr cinfo, int level) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  if (level >= 0) return;  // trace messages
  // The data ran out before the picture did: the decoder would fill the rest with grey.
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
    std::snprintf(e->message, sizeof e->message, "the picture is cut short");
    jpegFail(cinfo);
  }
  if (++e->warnings > kMaxJpegWarnings) {
    std::snprintf(e->message, sizeof e->message, "more than %d faults in the data", kMaxJpegWarnings);
    jpegFail(cinfo);
  }
}

void jpegProgress(j_common_ptr cinfo) {
  auto* p = reinterpret_cast<JpegProgress*>(cinfo->progress);
  if (p->cinfo->input_scan_number > kMaxJpegScans) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxJpegScans);
    jpegFail(cinfo);
  }
}

// Out of line, so no string of their own lives in the frame a decoder fault jumps back to.
[[gnu::noinline]] void failJpeg(std::string* error, const std::string& why, const char* message) {
  fail(error, why.empty() ? std::string("JPEG picture does not decode (") + message + ")" : why);
}
[[gnu::noinline]] void noteTooLarge(std::string& why, unsigned w, unsigned h, int maxSide) {
  why = tooLarge(w, h, maxSide);
}

std::shared_ptr<BitmapData> decodeJpeg(const std::vector<uint8_t>& bytes, const PictureLimits& limits,
                                       std::string* error) {
  // Everything with a destructor lives outside the part a decoder fault jumps out of.
  std::vector<uint8_t> rgba;
  std::string why;
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  JpegProgress progress;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&errors, 0, sizeof errors);
  std::memset(&progress, 0, sizeof progress);
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = jpegFail;
  errors.pub.emit_message = jpegMessage;
  // Volatile: it changes between setjmp and a jump back, so it must not live in a register.
  volatile bool created = false;
  int w = 0, h = 0;
  if (setjmp(errors.jump)) {
    if (created) jpeg_destroy_decompress(&cinfo);
    failJpeg(error, why, errors.message);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  created = true;
  cinfo.mem->max_memory_to_use = kMaxJpegWorkingBytes;
  progress.pub.progress_monitor = jpegProgress;
  progress.cinfo = &cinfo;
  cinfo.progress = &progress.pub;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > JDIMENSION(limits.maxSide) ||
      cinfo.image_height > JDIMENSION(limits.maxSide)) {
    noteTooLarge(why, cinfo.image_width, cinfo.image_height, limits.maxSide);
    jpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  w = int(cinfo.output_width);
  h = int(cinfo.output_height);
  rgba.resize(size_t(w) * size_t(h) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgba.data() + size_t(cinfo.output_scanline) * size_t(w) * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return BitmapData::fromRgba(rgba.data(), w, h);
}

}  // namespace

std::shared_ptr<BitmapData> BitmapData::decodeImage(const std::vector<uint8_t>& bytes, const PictureLimits& limits,
                                                    std::string* error) {
  if (bytes.empty()) return fail(error, "no picture data"), nullptr;
  if (bytes.size() > limits.maxBytes)
    return fail(error, "picture of " + std::to_string(bytes.size()) + " bytes is too large (at most " +
                           std::to_string(limits.maxBytes) + ")"),
           nullptr;
  if (isPng(bytes)) return decodePng(bytes, limits, error);
  if (isJpeg(bytes)) {
    auto bmp = decodeJpeg(bytes, limits, error);
    // The decoder reads what it is given; a file that stops short of its end is refused all the same.
    if (bmp && !jpegIsWhole(bytes)) return fail(error, "JPEG picture is cut short (no end after its last scan)"), nullptr;
    return bmp;
  }
  return fail(error, "not a PNG or JPEG picture"), nullptr;
}

std::shared_ptr<BitmapData> BitmapData::decodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
  return decodeImage(bytes, PictureLimits{}, error);
}

}  // namespace rt

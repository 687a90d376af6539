// Pictures that come from outside the game (house ads) are decoded by libpng and libjpeg-turbo,
// decoders made for hostile input; the byte and size limits are checked before any pixel is
// decoded. The game's own compiled art pages keep their own reader (BitmapData::loadPng).
#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"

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

bool isPng(const std::vector<uint8_t>& b) { return b.size() >= 8 && png_sig_cmp(b.data(), 0, 8) == 0; }
bool isJpeg(const std::vector<uint8_t>& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

std::shared_ptr<BitmapData> decodePng(const std::vector<uint8_t>& bytes, const PictureLimits& limits,
                                      std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    fail(error, std::string("not a readable PNG picture (") + image.message + ")");
    return nullptr;
  }
  if (image.width == 0 || image.height == 0 || image.width > unsigned(limits.maxSide) ||
      image.height > unsigned(limits.maxSide)) {
    fail(error, tooLarge(image.width, image.height, limits.maxSide));
    png_image_free(&image);
    return nullptr;
  }
  image.format = PNG_FORMAT_RGBA;  // 8-bit sRGB, straight alpha
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    fail(error, std::string("PNG picture does not decode (") + image.message + ")");
    png_image_free(&image);
    return nullptr;
  }
  return BitmapData::fromRgba(rgba.data(), int(image.width), int(image.height));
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
  if (isJpeg(bytes)) return decodeJpeg(bytes, limits, error);
  return fail(error, "not a PNG or JPEG picture"), nullptr;
}

std::shared_ptr<BitmapData> BitmapData::decodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
  return decodeImage(bytes, PictureLimits{}, error);
}

}  // namespace rt

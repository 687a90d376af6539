#pragma once
// Reading the art compiler's atlas pages: PNG straight into premultiplied pixels, row by row
// (libspng), with no copy of the whole picture on the way. Pictures from outside (house ads) go
// through BitmapData::decodeImage instead.
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"

namespace rt {

// Pages larger than this are refused from their header.
constexpr int kMaxPageSide = 8192;

// The pixel size from a PNG file's header, without decoding it. False with a reason when the file
// cannot be read or is not a PNG within the limit.
bool readPngSize(const std::string& path, int* width, int* height, std::string* error);

// Decodes a PNG file into a transparent bitmap of the given density (its device size is the
// picture's own). Null with a reason on any fault: unreadable, not PNG, damaged, too large.
std::shared_ptr<BitmapData> decodePagePng(const std::string& path, int density, std::string* error);

// Decodes a page whose pixels are all white (glyphs) into one byte of alpha a pixel, rows top to
// bottom, w x h as the library gives. False with a reason on any fault, or when a pixel is not
// white (such a page is decoded whole instead).
bool decodePageAlphaPng(const std::string& path, int w, int h, std::vector<uint8_t>* alpha, std::string* error);

}  // namespace rt

#pragma once
// Raw DEFLATE (RFC 1951, no zlib or gzip wrapper) both ways, the same on every host.
//
// Compressing is our own: LZ77 over a 32 KB window, then each block in whichever of stored, fixed
// Huffman or dynamic Huffman is the shortest. It uses only whole-number work in a fixed order, so
// one input gives the same bytes on the desktop, headless and in the page.
//
// Inflating is the one the game's PNG reader already has (stb_image's, compiled once in
// bitmap/ImageIO.cpp), into a buffer of the cap's size and no more: a stream that inflates past
// the cap is stopped there, whatever it claims.
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

std::string deflateRaw(std::string_view data);

enum class InflateResult { Ok, Damaged, TooLarge };
// Inflates `data` into `out` (at most `cap` bytes). Damaged comes with the inflater's reason;
// TooLarge when the stream would go past the cap. Input past INT_MAX bytes is Damaged.
InflateResult inflateRaw(std::string_view data, size_t cap, std::string& out, std::string* error = nullptr);

}  // namespace rt

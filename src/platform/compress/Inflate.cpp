// Inflating goes through the inflater of the game's PNG reader (stb_image, whose implementation is
// compiled once, in bitmap/ImageIO.cpp, on every host), so the page needs no zlib.
#include <climits>
#include <cstring>

#include "platform/compress/Deflate.h"

#include <stb_image.h>

namespace rt {

namespace {
constexpr size_t kTail = 2;
}  // namespace

InflateResult inflateRaw(std::string_view data, size_t cap, std::string& out, std::string* error) {
  out.clear();
  if (data.size() > size_t(INT_MAX) - kTail || cap > size_t(INT_MAX)) {
    if (error) *error = "too large to inflate";
    return InflateResult::Damaged;
  }
  // The inflater says why it stopped only through its last failure reason, and one kind of bad
  // block stops it without a word: a failure it is known to report comes first, so what is read
  // afterwards is this stream's own.
  static const char kCorrupt[] = {1, 0, 0, 0, 0};
  char scratch = 0;
  stbi_zlib_decode_noheader_buffer(&scratch, 1, kCorrupt, int(sizeof kCorrupt));
  // The inflater decodes a code only while 16 bits of input are left after it: in a PNG the zlib
  // stream's checksum follows, here nothing does, so two bytes that no code reaches are added. (A
  // stored block that is short of its data by those two reads them as zeros: what the inflated
  // bytes hold checks them, as a recording's checksum does.)
  std::string in;
  in.reserve(data.size() + kTail);
  in.append(data).append(kTail, '\0');
  // A fixed buffer of the cap's size: the inflater never grows it.
  out.resize(cap);
  const int n = stbi_zlib_decode_noheader_buffer(out.data(), int(cap), in.data(), int(in.size()));
  if (n >= 0) {
    out.resize(size_t(n));
    return InflateResult::Ok;
  }
  const char* reason = stbi_failure_reason();
  out.clear();
  if (reason && std::strcmp(reason, "output buffer limit") == 0) {
    if (error) *error = "inflates to more than " + std::to_string(cap) + " bytes";
    return InflateResult::TooLarge;
  }
  if (error) *error = std::string("not deflate data (") + (reason ? reason : "damaged") + ")";
  return InflateResult::Damaged;
}

}  // namespace rt

// Ogg Vorbis in: page checks of our own, then stb_vorbis. The only place its implementation is
// compiled.
#include "platform/audio/Vorbis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wtype-limits"
#endif
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rt {

namespace {

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, starting from 0.
const std::array<uint32_t, 256>& crcTable() {
  static const std::array<uint32_t, 256> t = [] {
    std::array<uint32_t, 256> r{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      r[i] = c;
    }
    return r;
  }();
  return t;
}

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

const char* stbError(int code) {
  switch (code) {
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_unexpected_eof: return "the stream ends early";
    case VORBIS_invalid_setup: return "bad setup header";
    case VORBIS_invalid_stream: return "not a Vorbis stream";
    case VORBIS_missing_capture_pattern: return "an Ogg page lacks its capture pattern";
    case VORBIS_invalid_stream_structure_version: return "unknown Ogg version";
    case VORBIS_continued_packet_flag_invalid: return "a packet continues where none began";
    case VORBIS_incorrect_stream_serial_number: return "mixed Ogg streams";
    case VORBIS_invalid_first_page: return "bad first page";
    case VORBIS_bad_packet_type: return "bad packet type";
    case VORBIS_cant_find_last_page: return "no last page";
    case VORBIS_seek_failed: return "seek failed";
    case VORBIS_ogg_skeleton_not_supported: return "Ogg skeleton streams are not read";
    case VORBIS_feature_not_supported: return "uses a Vorbis feature the decoder lacks";
    case VORBIS_too_many_channels: return "too many channels";
    default: return "cannot decode";
  }
}

}  // namespace

bool checkOggPages(const uint8_t* b, size_t size, std::string* error) {
  const auto& table = crcTable();
  size_t pos = 0;
  uint32_t serial = 0, expectSeq = 0;
  bool sawEnd = false;
  if (size == 0) return fail(error, "empty file");
  while (pos < size) {
    const std::string at = " (page at byte " + std::to_string(pos) + ")";
    if (sawEnd) return fail(error, "data after the last page" + at);
    if (size - pos < 27) return fail(error, "the file is cut short" + at);
    const uint8_t* h = b + pos;
    if (std::memcmp(h, "OggS", 4) != 0) return fail(error, "not an Ogg page" + at);
    if (h[4] != 0) return fail(error, "unknown Ogg version" + at);
    const uint8_t flags = h[5];
    const uint32_t pageSerial = le32(h + 14), seq = le32(h + 18), crc = le32(h + 22);
    const size_t segments = h[26];
    if (size - pos < 27 + segments) return fail(error, "the file is cut short" + at);
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += h[27 + i];
    const size_t len = 27 + segments + body;
    if (size - pos < len) return fail(error, "the file is cut short" + at);
    if (pos == 0) {
      if (!(flags & 0x02)) return fail(error, "the first page does not begin a stream" + at);
      serial = pageSerial;
    } else if (pageSerial != serial) {
      return fail(error, "a page of another stream" + at);
    }
    if (seq != expectSeq) return fail(error, "a page is missing or out of order" + at);
    ++expectSeq;
    uint32_t c = 0;
    for (size_t i = 0; i < len; ++i) {
      const uint8_t byte = (i >= 22 && i < 26) ? 0 : h[i];
      c = (c << 8) ^ table[((c >> 24) ^ byte) & 0xFF];
    }
    if (c != crc) return fail(error, "damaged: a page's checksum does not match" + at);
    sawEnd = flags & 0x04;
    pos += len;
  }
  if (!sawEnd) return fail(error, "the file is cut short (no last page)");
  return true;
}

VorbisStream::~VorbisStream() {
  if (v_) stb_vorbis_close(v_);
}

bool VorbisStream::open(const uint8_t* bytes, size_t size, std::string* error) {
  if (v_) stb_vorbis_close(v_);
  v_ = nullptr;
  failed_ = true;
  frameLen_ = framePos_ = 0;
  if (size > size_t(0x7FFFFFFF)) return fail(error, "the file is too large");
  if (!checkOggPages(bytes, size, error)) return false;
  // The decoder takes all its memory from one buffer of ours, so once open it never allocates.
  // Its size is only known from a first opening.
  int code = 0;
  stb_vorbis* probe = stb_vorbis_open_memory(bytes, int(size), &code, nullptr);
  if (!probe) return fail(error, std::string("Ogg Vorbis: ") + stbError(code));
  const stb_vorbis_info need = stb_vorbis_get_info(probe);
  stb_vorbis_close(probe);
  size_t room = size_t(need.setup_memory_required) +
                std::max(need.setup_temp_memory_required, need.temp_memory_required) + 4096;
  for (int attempt = 0; attempt < 4 && !v_; ++attempt, room *= 2) {
    arena_.reset(new char[room]);
    arenaBytes_ = room;
    const stb_vorbis_alloc alloc{arena_.get(), int(room)};
    v_ = stb_vorbis_open_memory(bytes, int(size), &code, &alloc);
    if (!v_ && code != VORBIS_outofmem) break;
  }
  if (!v_) {
    arena_.reset();
    arenaBytes_ = 0;
    return fail(error, std::string("Ogg Vorbis: ") + stbError(code));
  }
  const stb_vorbis_info info = stb_vorbis_get_info(v_);
  std::string why;
  if (info.sample_rate != 44100) why = std::to_string(info.sample_rate) + " Hz, only 44100 Hz";
  else if (info.channels != 1 && info.channels != 2)
    why = std::to_string(info.channels) + " channels, only mono or stereo";
  if (why.empty()) {
    const size_t total = stb_vorbis_stream_length_in_samples(v_);
    total_ = total;
    frames_ = total;
    lead_ = 0;
    long long start = -1, length = -1;
    const stb_vorbis_comment c = stb_vorbis_get_comment(v_);
    for (int i = 0; i < c.comment_list_length; ++i) {
      const char* tag = c.comment_list[i];
      auto value = [&](const char* key) -> long long {
        const size_t n = std::strlen(key);
        if (strncasecmp(tag, key, n) != 0 || tag[n] != '=') return -2;
        char* end = nullptr;
        const long long v = std::strtoll(tag + n + 1, &end, 10);
        return (end && *end == 0 && end != tag + n + 1 && v >= 0) ? v : -3;
      };
      if (long long v = value("LOOPSTART"); v != -2) start = v == -3 ? -3 : v;
      if (long long v = value("LOOPLENGTH"); v != -2) length = v == -3 ? -3 : v;
    }
    if (start == -3 || length == -3) why = "a loop point is not a whole number of samples";
    else if ((start >= 0) != (length >= 0)) why = "LOOPSTART and LOOPLENGTH go together";
    else if (start >= 0 && (length == 0 || size_t(start) + size_t(length) > total))
      why = "the loop runs past the end of the stream";
    else if (start >= 0) lead_ = size_t(start), frames_ = size_t(length);
    if (why.empty() && frames_ == 0) why = "no samples";
  }
  if (why.empty()) {
    channels_ = info.channels;
    failed_ = false;
    seam_.reset(new float[SEAM]);
    seamLen_ = seamPos_ = 0;
    if (!rewind()) why = "cannot go back to its start";
  }
  if (!why.empty()) {
    failed_ = true;
    stb_vorbis_close(v_);
    v_ = nullptr;
    arena_.reset();
    arenaBytes_ = 0;
    return fail(error, why);
  }
  return true;
}

int VorbisStream::next() {
  int ch = 0;
  frameLen_ = stb_vorbis_get_frame_float(v_, &ch, &frame_);
  framePos_ = 0;
  if (frameLen_ <= 0) {
    frameLen_ = 0;
    // The end of the stream, or a packet it could not decode.
    const int e = stb_vorbis_get_error(v_);
    if (e != VORBIS__no_error && e != VORBIS_unexpected_eof) failed_ = true;
    return 0;
  }
  if (ch != channels_) {
    failed_ = true;
    frameLen_ = 0;
  }
  return frameLen_;
}

int VorbisStream::decode(float* out, int n) {
  int done = 0;
  while (done < n) {
    if (framePos_ >= frameLen_ && next() == 0) break;
    const int take = std::min(n - done, frameLen_ - framePos_);
    for (int i = 0; i < take; ++i) {
      float x = frame_[0][framePos_ + i];
      if (channels_ == 2) x = 0.5f * (x + frame_[1][framePos_ + i]);
      // A damaged packet can decode to nonsense: never let it reach the speakers.
      if (!std::isfinite(x) || std::fabs(x) > 4.0f) {
        failed_ = true;
        return 0;
      }
      out[done + i] = x;
    }
    framePos_ += take;
    done += take;
  }
  return failed_ ? 0 : done;
}

int VorbisStream::read(float* out, int n) {
  if (failed_ || !v_) return 0;
  n = int(std::min<size_t>(size_t(std::max(n, 0)), frames_ - played_));
  const int done = decode(out, n);
  // Just round the seam: the loop's start fades in over what followed its end.
  for (int i = 0; i < done && seamPos_ < seamLen_; ++i, ++seamPos_) {
    const float w = (float(seamPos_) + 0.5f) / float(seamLen_);
    out[i] = w * out[i] + (1 - w) * seam_[seamPos_];
  }
  played_ += size_t(done);
  return done;
}

bool VorbisStream::rewind(bool seamless) {
  if (failed_ || !v_) return false;
  seamLen_ = seamPos_ = 0;
  if (seamless && played_ == frames_ && lead_ + frames_ < total_) {
    seamLen_ = decode(seam_.get(), int(std::min<size_t>(SEAM, total_ - lead_ - frames_)));
    if (failed_) return false;
  }
  frameLen_ = framePos_ = 0;
  played_ = 0;
  if (!stb_vorbis_seek_start(v_)) {
    failed_ = true;
    return false;
  }
  // Decoded and passed over: the lead-in before the loop.
  for (size_t skip = lead_; skip > 0;) {
    if (next() == 0) {
      failed_ = true;
      return false;
    }
    const int take = int(std::min<size_t>(skip, size_t(frameLen_)));
    framePos_ = take;
    skip -= size_t(take);
  }
  return true;
}

bool decodeVorbis(const uint8_t* bytes, size_t size, std::vector<float>& out, std::string* error) {
  VorbisStream s;
  if (!s.open(bytes, size, error)) return false;
  out.clear();
  out.reserve(s.frames());
  float buf[4096];
  for (int k; (k = s.read(buf, 4096)) > 0;) out.insert(out.end(), buf, buf + k);
  if (s.failed()) return fail(error, "a packet does not decode (at sample " + std::to_string(out.size()) + ")");
  return true;
}

}  // namespace rt

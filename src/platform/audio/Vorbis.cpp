// Ogg Vorbis in: page checks of our own, then stb_vorbis. The only place its implementation is
// compiled.
#include "platform/audio/Vorbis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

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
  // Built on the first call and kept; the language makes that first initialisation run once even
  // if several threads arrive together.
  static const std::array<uint32_t, 256> t = [] {
    std::array<uint32_t, 256> r{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      // Feeds the eight bits of index i through the polynomial, top bit first. For i = 1, seven
      // plain shifts bring the bit to the top and the eighth drops it and leaves 0x04C11DB7.
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      r[i] = c;
    }
    return r;
  }();
  return t;
}

// The most memory one decoder may take for its tables and buffers.
constexpr size_t kMaxDecoderBytes = size_t(64) << 20;

// Puts the value together by shifts, so neither the machine's byte order nor the pointer's
// alignment matters. The caller must have checked that four bytes are there.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Gives back false so that a check can refuse and report in one return statement. A null `error`
// drops the reason.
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

// Steps from page to page by the length each header gives. pos stays at or below size because a
// page's length is compared with size - pos before it is added, so that subtraction cannot wrap.
bool checkOggPages(const uint8_t* b, size_t size, std::string* error) {
  const auto& table = crcTable();
  size_t pos = 0;
  uint32_t serial = 0, expectSeq = 0;
  bool sawEnd = false;
  if (size == 0) return fail(error, "empty file");
  while (pos < size) {
    const std::string at = " (page at byte " + std::to_string(pos) + ")";
    if (sawEnd) return fail(error, "data after the last page" + at);
    // The fixed part of a page header is 27 bytes; the fields read below, up to h[26], all lie in
    // it.
    if (size - pos < 27) return fail(error, "the file is cut short" + at);
    const uint8_t* h = b + pos;
    if (std::memcmp(h, "OggS", 4) != 0) return fail(error, "not an Ogg page" + at);
    if (h[4] != 0) return fail(error, "unknown Ogg version" + at);
    const uint8_t flags = h[5];
    const uint32_t pageSerial = le32(h + 14), seq = le32(h + 18), crc = le32(h + 22);
    const size_t segments = h[26];
    // The segment table follows the fixed part, one byte a segment, and must be inside the file
    // before the loop below sums it.
    if (size - pos < 27 + segments) return fail(error, "the file is cut short" + at);
    size_t body = 0;
    // At most 255 segments of 255 bytes, so a body is no longer than 65025 bytes and the sum
    // cannot overflow.
    for (size_t i = 0; i < segments; ++i) body += h[27 + i];
    const size_t len = 27 + segments + body;
    if (size - pos < len) return fail(error, "the file is cut short" + at);
    if (pos == 0) {
      // Bit 0x02 marks the page that begins a stream. The serial number taken here is the one the
      // later pages must carry.
      if (!(flags & 0x02)) return fail(error, "the first page does not begin a stream" + at);
      serial = pageSerial;
    } else if (pageSerial != serial) {
      return fail(error, "a page of another stream" + at);
    }
    // Page numbers must run 0, 1, 2 and so on, so a page dropped, doubled or swapped shows up even
    // though its own checksum is right.
    if (seq != expectSeq) return fail(error, "a page is missing or out of order" + at);
    ++expectSeq;
    uint32_t c = 0;
    for (size_t i = 0; i < len; ++i) {
      // The checksum covers the whole page with its own four bytes, 22 to 25, counted as zero.
      const uint8_t byte = (i >= 22 && i < 26) ? 0 : h[i];
      c = (c << 8) ^ table[((c >> 24) ^ byte) & 0xFF];
    }
    if (c != crc) return fail(error, "damaged: a page's checksum does not match" + at);
    // Bit 0x04 marks the last page. Bytes after such a page are refused at the top of the next
    // pass, and a file that ends without one is refused after the loop.
    sawEnd = flags & 0x04;
    pos += len;
  }
  if (!sawEnd) return fail(error, "the file is cut short (no last page)");
  return true;
}

namespace {

// The packets of a checked Ogg stream, in order, joined across pages; stops after `want`.
std::vector<std::vector<uint8_t>> firstPackets(const uint8_t* b, size_t size, size_t want) {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<uint8_t> cur;
  for (size_t pos = 0; pos + 27 <= size && packets.size() < want;) {
    const size_t segments = b[pos + 26];
    const uint8_t* lacing = b + pos + 27;
    const uint8_t* body = lacing + segments;
    for (size_t i = 0; i < segments && packets.size() < want; ++i) {
      cur.insert(cur.end(), body, body + lacing[i]);
      body += lacing[i];
      // A segment shorter than 255 bytes ends its packet. One of 600 bytes is laced 255, 255, 90,
      // and one of 510 bytes 255, 255, 0. The clear gives the moved-from vector a known empty
      // state for the next packet.
      if (lacing[i] < 255) packets.push_back(std::move(cur)), cur.clear();
    }
    size_t len = 27 + segments;
    for (size_t i = 0; i < segments; ++i) len += lacing[i];
    pos += len;
  }
  return packets;
}

// Reads a packet's bits as Vorbis packs them: least significant first. Reading past the end
// marks the reader and yields zeros.
struct Bits {
  const uint8_t* p;
  size_t bytes, at = 0;  // at: bits read
  bool over = false;
  // The first bit read becomes the lowest bit of the result: from the byte 0xB5, get(3) gives 5
  // and then get(5) gives 22. A read that crosses the end gives 0 as a whole, not the bits it had,
  // and n = 0 reads nothing.
  uint32_t get(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++at) {
      if (at >= bytes * 8) {
        over = true;
        return 0;
      }
      v |= uint32_t((p[at >> 3] >> (at & 7)) & 1) << i;
    }
    return v;
  }
  size_t left() const { return at >= bytes * 8 ? 0 : bytes * 8 - at; }
};

// The number of bits needed to write v: 0 for 0, 3 for 7, 4 for 8.
int ilog(uint32_t v) {
  int n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// The size is tested first, so the type byte and the six letters are there to compare, and callers
// may skip seven bytes once this holds.
bool isHeader(const std::vector<uint8_t>& p, uint8_t type) {
  return p.size() >= 7 && p[0] == type && std::memcmp(p.data() + 1, "vorbis", 6) == 0;
}

// The largest r with r^dims <= entries.
uint64_t lookup1Values(uint64_t entries, uint32_t dims) {
  uint64_t r = 0;
  for (;; ++r) {
    uint64_t x = 1;
    for (uint32_t k = 0; k < dims && x <= entries; ++k) x *= r + 1;
    if (x > entries) return r;
  }
}

// The setup header, walked field by field: every count bounded by the bits it needs, every book,
// floor, residue and mapping named within its list, and the framing bit where it belongs.
const char* walkSetup(Bits& r, int channels) {
  const uint32_t books = r.get(8) + 1;
  for (uint32_t b = 0; b < books; ++b) {
    if (r.get(24) != 0x564342) return "a codebook lacks its sync pattern";
    const uint32_t dims = r.get(16), entries = r.get(24);
    if (r.get(1)) {  // ordered lengths
      r.get(5);
      for (uint32_t e = 0; e < entries && !r.over;) {
        // Each number is a run of entries that share a length, written in just enough bits for the
        // entries left: 7 bits when 100 remain. A run of 0 is possible, but it still uses up bits,
        // so the loop ends at the latest when the packet does.
        const uint32_t n = r.get(ilog(entries - e));
        if (n > entries - e) return "a codebook's lengths run past its entries";
        e += n;
      }
    } else {
      const bool sparse = r.get(1);
      // An entry takes at least one bit, so a count above the bits left cannot be true and is
      // refused before the loop runs on it.
      if (size_t(entries) > r.left()) return "a codebook has more entries than the packet holds";
      for (uint32_t e = 0; e < entries && !r.over; ++e)
        if (!sparse || r.get(1)) r.get(5);
    }
    const uint32_t lookup = r.get(4);
    if (lookup > 2) return "a codebook of an unknown lookup type";
    if (lookup) {
      r.get(32), r.get(32);
      const uint32_t valueBits = r.get(4) + 1;
      r.get(1);
      // Type 1 stores one value for each step of a grid, type 2 one for each dimension of each
      // entry. The product is taken in 64 bits, as a 24-bit count times a 16-bit one does not fit
      // in 32. dims of 0 is kept away from lookup1Values, which would not return.
      const uint64_t values = lookup == 1 ? (dims == 0 ? 0 : lookup1Values(entries, dims)) : uint64_t(entries) * dims;
      if (values * valueBits > r.left()) return "a codebook has more values than the packet holds";
      for (uint64_t v = 0; v < values; ++v) r.get(int(valueBits));
    }
    if (r.over) return "the setup header ends inside a codebook";
  }
  const uint32_t times = r.get(6) + 1;
  for (uint32_t t = 0; t < times; ++t)
    if (r.get(16) != 0) return "an unknown time domain type";
  const uint32_t floors = r.get(6) + 1;
  for (uint32_t f = 0; f < floors && !r.over; ++f) {
    if (r.get(16) != 1) return "a floor of a type the decoder does not read";
    const uint32_t partitions = r.get(5);
    // The arrays fit what the fields can say: partitions has 5 bits, so at most 31, and a class
    // has 4 bits, so at most 15.
    uint32_t classOf[32] = {}, maxClass = 0, dimsOf[16] = {};
    for (uint32_t i = 0; i < partitions; ++i) maxClass = std::max(maxClass, classOf[i] = r.get(4));
    // Without partitions there are no classes to read, though maxClass is then 0 and would let one
    // pass through.
    for (uint32_t c = 0; c <= maxClass && partitions; ++c) {
      dimsOf[c] = r.get(3) + 1;
      const uint32_t subclasses = r.get(2);
      if (subclasses && r.get(8) >= books) return "a floor names no codebook";
      // Book numbers are stored one higher, with 0 for no book. With 10 books a stored 10 means
      // book 9, the last one, and a stored 11 is refused.
      for (uint32_t s = 0; s < (1u << subclasses); ++s)
        if (int(r.get(8)) - 1 >= int(books)) return "a floor names no codebook";
    }
    r.get(2);
    const int rangeBits = int(r.get(4));
    for (uint32_t i = 0; i < partitions; ++i)
      for (uint32_t k = 0; k < dimsOf[classOf[i]]; ++k) r.get(rangeBits);
  }
  const uint32_t residues = r.get(6) + 1;
  for (uint32_t i = 0; i < residues && !r.over; ++i) {
    if (r.get(16) > 2) return "a residue of an unknown type";
    r.get(24), r.get(24), r.get(24);
    const uint32_t classes = r.get(6) + 1;
    if (r.get(8) >= books) return "a residue names no codebook";
    uint32_t cascade[64] = {};
    for (uint32_t c = 0; c < classes; ++c) {
      const uint32_t low = r.get(3);
      // The low three bits come first in the stream, which is why they are read into `low` on a
      // line of their own. low = 5 with 2 in the upper bits gives 21, binary 10101, so the loop
      // below reads three book numbers for that class.
      cascade[c] = (r.get(1) ? r.get(5) << 3 : 0) | low;
    }
    for (uint32_t c = 0; c < classes; ++c)
      for (int k = 0; k < 8; ++k)
        if ((cascade[c] >> k & 1) && r.get(8) >= books) return "a residue names no codebook";
  }
  const uint32_t mappings = r.get(6) + 1;
  for (uint32_t m = 0; m < mappings && !r.over; ++m) {
    if (r.get(16) != 0) return "a mapping of an unknown type";
    const uint32_t submaps = r.get(1) ? r.get(4) + 1 : 1;
    if (r.get(1)) {
      const uint32_t steps = r.get(8) + 1;
      // Channel numbers take as many bits as the highest one needs: one bit for stereo. For mono
      // it is no bits at all, so both numbers read as 0 and any coupling is refused as a channel
      // paired with itself.
      const int bits = ilog(uint32_t(channels - 1));
      for (uint32_t s = 0; s < steps; ++s) {
        const uint32_t mag = r.get(bits), ang = r.get(bits);
        if (mag == ang || mag >= uint32_t(channels) || ang >= uint32_t(channels)) return "a mapping couples no channel";
      }
    }
    if (r.get(2) != 0) return "a mapping's reserved bits are set";
    if (submaps > 1)
      for (int c = 0; c < channels; ++c)
        if (r.get(4) >= submaps) return "a mapping names no submap";
    for (uint32_t s = 0; s < submaps; ++s) {
      r.get(8);
      if (r.get(8) >= floors) return "a mapping names no floor";
      if (r.get(8) >= residues) return "a mapping names no residue";
    }
  }
  const uint32_t modes = r.get(6) + 1;
  for (uint32_t m = 0; m < modes && !r.over; ++m) {
    r.get(1);
    if (r.get(16) != 0 || r.get(16) != 0) return "a mode of an unknown window or transform";
    if (r.get(8) >= mappings) return "a mode names no mapping";
  }
  // Comes before the framing bit because the loops above also stop when the bits run out, and that
  // should be reported as a cut header.
  if (r.over) return "the setup header is cut short";
  if (r.get(1) != 1) return "the setup header lacks its framing bit";
  return nullptr;
}

}  // namespace

// Run it only after checkOggPages has accepted the same bytes, since firstPackets relies on the
// page lengths.
bool checkVorbisHeaders(const uint8_t* bytes, size_t size, std::string* error) {
  const auto packets = firstPackets(bytes, size, 3);
  if (packets.size() < 3) return fail(error, "Ogg Vorbis: the three headers are not all there");
  const auto& id = packets[0];
  if (!isHeader(id, 1)) return fail(error, "Ogg Vorbis: no identification header");
  if (id.size() != 30) return fail(error, "Ogg Vorbis: the identification header is not 30 bytes");
  const int channels = id[11];
  // One byte holds both block sizes as powers of two, the short one in the low half: 0xB8 means
  // 256 and 2048 samples. Powers from 6 to 13 are allowed, and the short block may not be larger
  // than the long one.
  const int log0 = id[28] & 15, log1 = id[28] >> 4;
  if (le32(id.data() + 7) != 0 || channels == 0 || le32(id.data() + 12) == 0 || log0 < 6 || log0 > 13 || log1 < 6 ||
      log1 > 13 || log0 > log1 || !(id[29] & 1))
    return fail(error, "Ogg Vorbis: a damaged identification header");
  // The comment header: a vendor string, then a count of strings; each length is checked against
  // what is left of the packet before anything is read by it.
  const auto& cm = packets[1];
  if (!isHeader(cm, 3)) return fail(error, "Ogg Vorbis: no comment header");
  size_t at = 7;
  // Reads a 32-bit length and moves past it. `at` starts at 7, which isHeader guarantees is inside
  // the packet, and moves only by amounts already checked, so cm.size() - at does not wrap.
  auto length = [&](uint64_t* v) {
    if (cm.size() - at < 4) return false;
    *v = le32(cm.data() + at);
    at += 4;
    return true;
  };
  uint64_t n = 0;
  if (!length(&n) || n > cm.size() - at) return fail(error, "Ogg Vorbis: the vendor string runs past its header");
  at += n;
  uint64_t count = 0;
  // A comment takes at least the four bytes of its length, so 40 bytes left can hold no more than
  // 10.
  if (!length(&count) || count > (cm.size() - at) / 4)
    return fail(error, "Ogg Vorbis: the comment count is more than the header holds");
  for (uint64_t i = 0; i < count; ++i) {
    if (!length(&n) || n > cm.size() - at) return fail(error, "Ogg Vorbis: a comment runs past its header");
    at += n;
  }
  if (at >= cm.size() || !(cm[at] & 1)) return fail(error, "Ogg Vorbis: the comment header lacks its framing bit");
  const auto& setup = packets[2];
  if (!isHeader(setup, 5)) return fail(error, "Ogg Vorbis: no setup header");
  Bits r{setup.data() + 7, setup.size() - 7};
  if (const char* why = walkSetup(r, channels)) return fail(error, std::string("Ogg Vorbis: ") + why);
  return true;
}

VorbisStream::~VorbisStream() {
  // The decoder's memory lies in arena_, which is freed after this body has run, so the close
  // comes while it still exists.
  if (v_) stb_vorbis_close(v_);
}

bool VorbisStream::open(const uint8_t* bytes, size_t size, std::string* error) {
  if (v_) stb_vorbis_close(v_);
  v_ = nullptr;
  // Stays set until the stream is nearly ready, so after a refusal read() gives 0 and rewind()
  // false.
  failed_ = true;
  frameLen_ = framePos_ = 0;
  if (size > size_t(0x7FFFFFFF)) return fail(error, "the file is too large");
  if (!checkOggPages(bytes, size, error) || !checkVorbisHeaders(bytes, size, error)) return false;
  // The decoder takes all its memory from one buffer of ours, so once open it never allocates.
  // Its size is only known from a first opening, which also gets a buffer of ours, grown until it
  // is enough: on its own heap the decoder leaks what it set aside for headers it then refuses.
  int code = 0;
  stb_vorbis* probe = nullptr;
  std::unique_ptr<char[]> probeArena;
  // Tries 64 KB, 128 KB and so on up to 64 MB. Only a lack of memory is worth another round; a
  // different error would come back with more room too.
  for (size_t room = size_t(64) << 10; !probe && room <= kMaxDecoderBytes; room *= 2) {
    probeArena.reset(new char[room]);
    const stb_vorbis_alloc alloc{probeArena.get(), int(room)};
    probe = stb_vorbis_open_memory(bytes, int(size), &code, &alloc);
    if (!probe && code != VORBIS_outofmem) break;
  }
  if (!probe && code == VORBIS_outofmem) return fail(error, "Ogg Vorbis: the decoder would need more than " +
                                                            std::to_string(kMaxDecoderBytes >> 20) + " MB");
  if (!probe) return fail(error, std::string("Ogg Vorbis: ") + stbError(code));
  const stb_vorbis_info need = stb_vorbis_get_info(probe);
  stb_vorbis_close(probe);
  probeArena.reset();
  // The two temporary needs belong to different times, setup and decoding, so room for the larger
  // serves both.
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
    // -1 means the tag is not there and -3 that its value is malformed. The lambda's -2 means the
    // comment is some other tag and leaves both as they are. If a tag is repeated, the last one
    // counts.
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
    // The two tags must come together and the loop must fit: in a stream of 100000 samples, a
    // start of 20000 allows a length of up to 80000.
    if (start == -3 || length == -3) why = "a loop point is not a whole number of samples";
    else if ((start >= 0) != (length >= 0)) why = "LOOPSTART and LOOPLENGTH go together";
    else if (start >= 0 && (length == 0 || size_t(start) + size_t(length) > total))
      why = "the loop runs past the end of the stream";
    else if (start >= 0) lead_ = size_t(start), frames_ = size_t(length);
    if (why.empty() && frames_ == 0) why = "no samples";
  }
  if (why.empty()) {
    channels_ = info.channels;
    // Cleared before the rewind below, which refuses to run on a failed stream.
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

// Replaces the current frame; frame_ points at the decoder's own sample buffers, so the old frame
// must be used up or dropped before this is called.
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
  // decode() picks channels by channels_, so a frame with another count must not get that far.
  if (ch != channels_) {
    failed_ = true;
    frameLen_ = 0;
  }
  return frameLen_;
}

// Keeps its place inside a frame between calls. With frames of 1024 samples, two calls for 700
// take 700, then the 324 left and 376 of the next frame. It leaves played_ alone, so rewind() can
// use it for samples outside the loop.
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
  // A negative n becomes 0, and the cap at what is left of the loop keeps played_ from passing
  // frames_.
  n = int(std::min<size_t>(size_t(std::max(n, 0)), frames_ - played_));
  const int done = decode(out, n);
  // Just round the seam: the loop's start fades in over what followed its end.
  for (int i = 0; i < done && seamPos_ < seamLen_; ++i, ++seamPos_) {
    // The weight rises from about 0.0005 to 0.9995 over a seam of 1024 samples, taken at the
    // middle of each step. seamPos_ is a member, so a blend may stretch over several reads.
    const float w = (float(seamPos_) + 0.5f) / float(seamLen_);
    out[i] = w * out[i] + (1 - w) * seam_[seamPos_];
  }
  played_ += size_t(done);
  return done;
}

bool VorbisStream::rewind(bool seamless) {
  if (failed_ || !v_) return false;
  seamLen_ = seamPos_ = 0;
  // Only when the whole loop has been given out does the decoder stand right at its end, so the
  // samples past it must be fetched now, before the seek. With 500 samples behind the loop the
  // seam is 500 long; with none there is no blend.
  if (seamless && played_ == frames_ && lead_ + frames_ < total_) {
    seamLen_ = decode(seam_.get(), int(std::min<size_t>(SEAM, total_ - lead_ - frames_)));
    if (failed_) return false;
  }
  // The frame in hand belongs to the old position and is dropped, or decode() would give out its
  // rest first.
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
    // The last frame is usually used in part: for a lead-in of 1500 and frames of 1024, the second
    // stops at 476 and decode() goes on from there.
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
  // read() gives 0 both at the end and on a fault, so failed() has to be asked afterwards. After a
  // fault `out` keeps the samples decoded before it.
  for (int k; (k = s.read(buf, 4096)) > 0;) out.insert(out.end(), buf, buf + k);
  if (s.failed()) return fail(error, "a packet does not decode (at sample " + std::to_string(out.size()) + ")");
  return true;
}

}  // namespace rt

/*
 * Turns a run recording into the fragment of a web address and back. Going out, linkFragment
 * deflates the bytes and writes them as base64url without padding, and makeRunLink adds that to a
 * page address it has checked. Coming in, decodeRunLink undoes those steps in reverse under size
 * limits, and readRunLink passes the bytes on to readRunRecording. A failure returns false and, if
 * the caller gave an error string, puts the reason there.
 */
#include "recording/RunLink.h"

#include "platform/compress/Deflate.h"

namespace recording {

namespace {

// The order must match digit(), which maps each character back to its index. '-' and '_' stand in
// for the '+' and '/' of plain Base64, which have meanings of their own in addresses.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

int digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

std::string shown(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
  static const char hex[] = "0123456789abcdef";
  return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

}  // namespace

std::string base64url(std::string_view bytes) {
  std::string out;
  // The exact length without padding: 1, 2 or 3 bytes give 2, 3 or 4 characters.
  out.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out.push_back(kAlphabet[(v >> k) & 63]);
  }
  if (const size_t left = bytes.size() - i; left > 0) {
    // Leftover bytes take the top of the same 24-bit layout, so the unused low bits are zero, as
    // fromBase64url demands. The single byte 0xFF gives "_w".
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (left == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    if (left == 2) out.push_back(kAlphabet[(v >> 6) & 63]);
  }
  return out;
}

bool fromBase64url(std::string_view text, std::string& bytes, std::string* error) {
  bytes.clear();
  bytes.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int d = digit(text[i]);
    if (d < 0) {
      bytes.clear();
      return fail(error, "not base64url: " + shown(text[i]) + " at character " + std::to_string(i + 1));
    }
    // At most 6 bits wait from earlier rounds and 6 are added, so the 24 bits kept are more than
    // enough.
    acc = (acc << 6 | uint32_t(d)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(char((acc >> bits) & 0xFF));
    }
  }
  // Four characters carry three bytes, so one character over holds just 6 bits, too few for a
  // byte.
  if (text.size() % 4 == 1) {
    bytes.clear();
    return fail(error, "not base64url: " + std::to_string(text.size()) + " characters cannot be whole bytes");
  }
  // One text for one run of bytes: the bits the last character has past the last byte are zero.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
    // For example "_w" is accepted as 0xFF, but "_x" would give the same byte with a stray low bit
    // set, so it is refused.
    bytes.clear();
    return fail(error, "not base64url: its last character has bits set past the last byte");
  }
  return true;
}

std::string linkFragment(std::string_view recordingBytes) {
  return std::string(LINKFRAGMENT) + base64url(rt::deflateRaw(recordingBytes));
}

bool makeRunLink(std::string_view pageUrl, std::string_view recordingBytes, std::string& link, std::string* error) {
  size_t hostAt = 0;
  if (pageUrl.rfind("https://", 0) == 0) hostAt = 8;
  else if (pageUrl.rfind("http://", 0) == 0) hostAt = 7;
  else return fail(error, "the page's address is not an http or https address");
  for (char c : pageUrl) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return fail(error, "the page's address has a space, a control character or a non-ASCII byte");
  }
  // The recording itself travels as the fragment, and an address can have only one.
  if (pageUrl.find('#') != std::string_view::npos) return fail(error, "the page's address already has a fragment (#)");
  const size_t pathAt = pageUrl.find_first_of("/?", hostAt);
  // The first test catches a '/' or '?' straight after the scheme, the second an address that ends
  // there.
  if (pathAt == hostAt || hostAt == pageUrl.size()) return fail(error, "the page's address names no host");
  // link is first written here, so a refused address leaves it as it was.
  link.assign(pageUrl);
  // A bare host's page is its root.
  if (pathAt == std::string_view::npos) link += '/';
  link += linkFragment(recordingBytes);
  return true;
}

bool decodeRunLink(std::string_view link, std::string& recordingBytes, std::string* error) {
  // Emptied now and filled only at the very end, so it stays empty on every failure. link must not
  // be a view into this string.
  recordingBytes.clear();
  const size_t hash = link.find('#');
  if (hash == std::string_view::npos || link.substr(hash, LINKFRAGMENT.size()) != LINKFRAGMENT)
    return fail(error, "not a run link (no #run= in it)");
  const std::string_view payload = link.substr(hash + LINKFRAGMENT.size());
  if (payload.empty()) return fail(error, "not a run link (nothing after #run=)");
  // Checked before decoding, so an overlong payload costs no memory; the limit covers the payload,
  // not the page address.
  if (payload.size() > MAXLINKCHARS)
    return fail(error, "a run link of " + std::to_string(payload.size()) + " characters, longer than any run's (at most " +
                           std::to_string(MAXLINKCHARS) + ")");
  std::string deflated, why;
  if (!fromBase64url(payload, deflated, &why)) return fail(error, "the run link is damaged: " + why);
  std::string bytes;
  // The limit matters because a short deflate stream can expand to about a thousand times its
  // size.
  switch (rt::inflateRaw(deflated, MAXBYTES, bytes, &why)) {
    case rt::InflateResult::Ok: break;
    case rt::InflateResult::TooLarge:
      return fail(error, "the run link's recording inflates past " + std::to_string(MAXBYTES) + " bytes, more than any run's");
    case rt::InflateResult::Damaged: return fail(error, "the run link is damaged: " + why);
  }
  recordingBytes = std::move(bytes);
  return true;
}

bool readRunLink(std::string_view link, RunRecording& out, std::string* error) {
  std::string bytes, why;
  // decodeRunLink has already written its own full reason to error, so nothing is added here.
  if (!decodeRunLink(link, bytes, error)) return false;
  if (!readRunRecording(bytes, out, &why)) return fail(error, "the run link's recording: " + why);
  return true;
}

}  // namespace recording
